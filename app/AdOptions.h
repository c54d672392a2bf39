#pragma once
// The ads of a desktop run: the ad settings file ($VANTLE_AD_SETTINGS) and the command line's --ads.

#include "app/CommandLine.h"

#include <cstdint>
#include <filesystem>

// Reads the settings (a missing or broken file is logged; defaults) and installs what --ads asks for:
// the desktop companion layer over the simulated network (seeded with `seed`; "none": it never fills) or the
// offline substitute. Call once, before the launch scene opens.
void ConfigureAds(const CommandLine& line, const std::filesystem::path& settingsFile, std::uint64_t seed);
