#pragma once
// A short text of the current call stack for error lines.

#include <string>

// The calling frames, innermost first, joined by " <- ": "Name(args)+0x1c" where the symbol is exported,
// else "module+0xoffset" (resolve with addr2line). Skips this function and `skip` callers; at most
// `maxFrames` frames.
std::string CurrentStackTrace(int skip = 0, int maxFrames = 12);
