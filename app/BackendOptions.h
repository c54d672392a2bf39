#pragma once
// The backend client's settings at launch: the settings file (named by $VANTLE_BACKEND_SETTINGS), with the
// command line's --backend-root and --ca-file on top.

#include "app/CommandLine.h"

#include <filesystem>

// Reads `settingsFile` ("" = none) and makes it the client's settings, with the command line's root and CA file
// in its place when given. A file that cannot be read is logged and left out. Logs where the backend is (never
// the cipher texts). Call once, before the first request.
void ConfigureBackend(const CommandLine& line, const std::filesystem::path& settingsFile);
