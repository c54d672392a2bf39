#pragma once
// Reading the resource folder's pictures and sounds back, strictly, without the engine: a truncated or corrupt
// file is reported here rather than found by a player.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assets_test {

struct Png {
    std::string error;  // empty when the file is a whole, decodable 8-bit RGB or RGBA PNG
    int width = 0;
    int height = 0;
    int channels = 0;                      // 4 for RGBA, 3 for RGB (cairo writes opaque pictures without alpha)
    std::vector<unsigned char> scanlines;  // inflated image data (filter byte + pixel row, per row)
};

// Reads the chunks (checking each CRC), then inflates the image data and checks it holds exactly the rows the
// header promises.
Png ReadPng(const std::filesystem::path& path);

// The pixels of a decoded PNG with the row filters undone: height rows of width × channels bytes. Empty when
// `png` has an error or a filter byte is unknown.
std::vector<unsigned char> Pixels(const Png& png);

struct Wav {
    std::string error;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
    double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

// Reads a RIFF/WAVE file's format and 16-bit samples; `error` names the first thing that is wrong.
Wav ReadWav(const std::filesystem::path& path);

}  // namespace assets_test
