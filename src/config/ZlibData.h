#pragma once
// zlib streams (RFC 1950: two-byte header, deflate data, Adler-32 trailer) for the packed data files
// "Data/Lang" and "Data/GameConfig". Pure; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvan {

// Packed data files are small; anything inflating past this is refused rather than filling memory.
inline constexpr std::size_t kMaxInflatedBytes = 64u << 20;

// The inflated content of one complete zlib stream at the start of `bytes` (bytes after its end are ignored).
// Nothing for a bad header, broken data, a wrong checksum, a stream cut short or content larger than
// `maxBytes`; then `error`, when given, says why.
std::optional<std::string> InflateZlib(std::string_view bytes, std::string* error = nullptr,
                                       std::size_t maxBytes = kMaxInflatedBytes);

// `data` as one zlib stream at the best compression.
std::string DeflateZlib(std::string_view data);

}  // namespace corvan
