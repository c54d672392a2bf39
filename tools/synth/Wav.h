#pragma once
// 16-bit PCM mono WAV files, the format the game's audio loads.

#include <filesystem>
#include <vector>

namespace synth {

// Writes `samples` (−1..1; anything beyond is clamped) as 16-bit PCM mono at `rate` Hz. Written to a
// temporary name and renamed, so an interrupted build never leaves a truncated sound. Throws std::runtime_error.
void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate);

}  // namespace synth
