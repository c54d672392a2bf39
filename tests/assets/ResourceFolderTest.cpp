// The generated resource folder: every picture and sound the game loads is there, decodes, has the size the
// layouts are made for, and sounds are clean (no clipping, no click at their edges, a seamless music loop).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRes = VANTLE_RES_DIR;

std::vector<unsigned char> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// ---- PNG ------------------------------------------------------------------------------------------------------

struct Png {
    std::string error;  // empty when the file is a whole, decodable 8-bit RGB or RGBA PNG
    int width = 0;
    int height = 0;
    int channels = 0;                      // 4 for RGBA, 3 for RGB (cairo writes opaque pictures without alpha)
    std::vector<unsigned char> scanlines;  // inflated image data (filter byte + pixel row, per row)
};

// Reads the chunks (checking each CRC), then inflates the image data and checks it holds exactly the rows the
// header promises: a truncated or corrupt picture fails here rather than in the game.
Png ReadPng(const fs::path& path) {
    Png png;
    const std::vector<unsigned char> bytes = ReadBytes(path);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
        png.error = "no PNG signature";
        return png;
    }
    std::vector<unsigned char> compressed;
    bool header = false, end = false;
    std::size_t at = 8;
    while (at + 12 <= bytes.size() && !end) {
        const std::uint32_t length = Be32(&bytes[at]);
        if (at + 12 + length > bytes.size()) break;
        const unsigned char* type = &bytes[at + 4];
        const unsigned char* data = &bytes[at + 8];
        const uLong crc = crc32(crc32(0, nullptr, 0), type, length + 4);
        if (crc != Be32(data + length)) {
            png.error = "bad CRC in chunk " + std::string(type, type + 4);
            return png;
        }
        const std::string name(type, type + 4);
        if (name == "IHDR" && length == 13) {
            header = true;
            png.width = static_cast<int>(Be32(data));
            png.height = static_cast<int>(Be32(data + 4));
            png.channels = data[9] == 6 ? 4 : data[9] == 2 ? 3 : 0;
            if (data[8] != 8 || png.channels == 0 || data[12] != 0) {
                png.error = "not 8-bit RGB or RGBA without interlacing";
                return png;
            }
        } else if (name == "IDAT") {
            compressed.insert(compressed.end(), data, data + length);
        } else if (name == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    if (!header || !end) {
        png.error = header ? "no IEND (truncated?)" : "no IHDR";
        return png;
    }
    const std::size_t row = 1 + static_cast<std::size_t>(png.channels) * static_cast<std::size_t>(png.width);
    const std::size_t expected = static_cast<std::size_t>(png.height) * row;
    png.scanlines.resize(expected + 1);  // one spare byte shows up extra data
    uLongf size = static_cast<uLongf>(png.scanlines.size());
    const int status = uncompress(png.scanlines.data(), &size, compressed.data(), static_cast<uLong>(compressed.size()));
    if (status != Z_OK || size != expected) {
        png.error = "image data does not inflate to " + std::to_string(expected) + " bytes";
        return png;
    }
    png.scanlines.resize(expected);
    return png;
}

struct Picture {
    std::string path;  // resource path, without ".png"
    int width;
    int height;
};

// What the manifest says it makes, for_each tables expanded the way the build expands them.
std::vector<Picture> ManifestPictures() {
    std::ifstream in(VANTLE_ART_MANIFEST);
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<Picture> pictures;
    for (const auto& entry : doc.at("pictures")) {
        const std::string out = entry.at("out");
        const int w = entry.at("size")[0], h = entry.at("size")[1];
        if (!entry.contains("for_each")) {
            pictures.push_back({out, w, h});
            continue;
        }
        for (const auto& row : doc.at("tables").at(entry.at("for_each").get<std::string>()).at("rows")) {
            std::string name = out;
            name.replace(name.find("{n}"), 3, row.at("n").get<std::string>());
            pictures.push_back({name, w, h});
        }
    }
    return pictures;
}

void ExpectPicture(const Picture& p) {
    const fs::path file = kRes / (p.path + ".png");
    ASSERT_TRUE(fs::exists(file)) << "missing " << file;
    const Png png = ReadPng(file);
    ASSERT_EQ(png.error, "") << file;
    EXPECT_EQ(png.width, p.width) << file;
    EXPECT_EQ(png.height, p.height) << file;
}

// The pictures the game's layouts are built around, at the sizes they are laid out for (190 px cells,
// a 1080 × 1920 screen), and the five combo banners in order.
TEST(ResourceFolder, HasTheGamePicturesAtTheirLayoutSizes) {
    std::vector<Picture> expected;
    for (int n = 1; n <= 11; ++n) {
        expected.push_back({"Textures/brick_" + std::to_string(n), 190, 190});
        expected.push_back({"Textures/brick_select_" + std::to_string(n), 190, 190});
    }
    for (const char* side : {"top", "bottom"}) expected.push_back({std::string("Textures/outline_") + side, 190, 10});
    for (const char* side : {"left", "right"}) expected.push_back({std::string("Textures/outline_") + side, 10, 190});
    for (const char* corner : {"left_top", "right_top", "left_bottom", "right_bottom"}) {
        expected.push_back({std::string("Textures/outline_") + corner, 10, 10});
    }
    expected.push_back({"Textures/brick_mask", 190, 190});
    expected.push_back({"Textures/board", 1010, 1010});
    for (int n = 1; n <= 5; ++n) expected.push_back({"Textures/combo_" + std::to_string(n), 640, 220});
    expected.push_back({"Textures/bg_game", 1080, 1920});
    expected.push_back({"Textures/bg_home", 1080, 1920});
    expected.push_back({"Textures/hand", 180, 220});
    for (const Picture& p : expected) ExpectPicture(p);
}

TEST(ResourceFolder, HasEveryPictureOfTheManifest) {
    const std::vector<Picture> pictures = ManifestPictures();
    EXPECT_GT(pictures.size(), 30u);
    std::set<std::string> names;
    for (const Picture& p : pictures) {
        EXPECT_TRUE(names.insert(p.path).second) << "two manifest entries make " << p.path;
        ExpectPicture(p);
    }
}

// The pictures carry the digits: every number and look must be a picture of its own.
TEST(ResourceFolder, EveryBrickNumberAndLookIsItsOwnPicture) {
    std::set<std::vector<unsigned char>> seen;
    for (int n = 1; n <= 11; ++n) {
        for (const char* look : {"brick_", "brick_select_"}) {
            const fs::path file = kRes / "Textures" / (look + std::to_string(n) + ".png");
            const Png png = ReadPng(file);
            ASSERT_EQ(png.error, "") << file;
            EXPECT_TRUE(seen.insert(png.scanlines).second) << file << " is the same picture as another brick";
        }
    }
}

// ---- WAV ------------------------------------------------------------------------------------------------------

struct Wav {
    std::string error;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
    double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

Wav ReadWav(const fs::path& path) {
    Wav wav;
    const std::vector<unsigned char> b = ReadBytes(path);
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        wav.error = "no RIFF/WAVE header";
        return wav;
    }
    if (Le32(&b[4]) + 8 != b.size()) {
        wav.error = "RIFF size does not match the file";
        return wav;
    }
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        const std::uint32_t size = Le32(&b[at + 4]);
        if (at + 8 + size > b.size()) {
            wav.error = "chunk " + id + " runs past the end";
            return wav;
        }
        const unsigned char* data = &b[at + 8];
        if (id == "fmt " && size >= 16) {
            format = Le16(data) == 1;  // PCM
            wav.channels = Le16(data + 2);
            wav.rate = static_cast<int>(Le32(data + 4));
            wav.bits = Le16(data + 14);
        } else if (id == "data") {
            for (std::uint32_t i = 0; i + 1 < size; i += 2) wav.samples.push_back(static_cast<std::int16_t>(Le16(data + i)));
        }
        at += 8 + size + (size & 1);
    }
    if (!format) wav.error = "no PCM format chunk";
    return wav;
}

int Peak(const std::vector<std::int16_t>& s) {
    int top = 0;
    for (std::int16_t v : s) top = std::max(top, std::abs(static_cast<int>(v)));
    return top;
}

struct Clip {
    const char* name;  // the audio id's name: the file is audio/<name>.wav
    double minSeconds;
    double maxSeconds;
};

// Every audio id 0..10 in order; bgm (3) is the music.
const Clip kClips[] = {
    {"audio_btn", 0.05, 0.5},  {"audio_pause_in", 0.1, 1.0}, {"audio_pause_out", 0.1, 1.0}, {"bgm", 20, 30},
    {"Congrats", 0.8, 4.0},    {"Fail", 0.5, 3.0},           {"NONE", 0.02, 0.5},          {"merge", 0.2, 1.5},
    {"select", 0.05, 0.5},     {"newrecordend", 0.5, 3.0},   {"end", 0.4, 2.5},
};

TEST(ResourceFolder, EveryAudioIdHasACleanClip) {
    for (const Clip& clip : kClips) {
        SCOPED_TRACE(clip.name);
        const fs::path file = kRes / "audio" / (std::string(clip.name) + ".wav");
        ASSERT_TRUE(fs::exists(file)) << "missing " << file;
        const Wav wav = ReadWav(file);
        ASSERT_EQ(wav.error, "");
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_GE(wav.Seconds(), clip.minSeconds);
        EXPECT_LE(wav.Seconds(), clip.maxSeconds);
        const int peak = Peak(wav.samples);
        EXPECT_LT(peak, 32000) << "clipping or too hot";
        // The unused id only needs to load; everything else must be clearly audible.
        EXPECT_GT(peak, std::string(clip.name) == "NONE" ? 300 : 8000) << "too quiet";
        if (std::string(clip.name) != "bgm" && !wav.samples.empty()) {
            EXPECT_LT(std::abs(wav.samples.front()), 300) << "starts with a click";
            EXPECT_LT(std::abs(wav.samples.back()), 300) << "ends with a click";
        }
    }
}

// The music loops for ever: its last sample must lead into its first like any two neighbours inside it.
TEST(ResourceFolder, MusicLoopJoinsItsEndToItsStart) {
    const Wav wav = ReadWav(kRes / "audio" / "bgm.wav");
    ASSERT_EQ(wav.error, "");
    const std::vector<std::int16_t>& s = wav.samples;
    ASSERT_GT(s.size(), 1000u);
    const std::size_t n = s.size();
    auto step = [&](std::size_t from, std::size_t to) { return static_cast<int>(s[to]) - static_cast<int>(s[from]); };
    int steepest = 0;
    for (std::size_t i = n - 500; i + 1 < n; ++i) steepest = std::max(steepest, std::abs(step(i, i + 1)));
    const int seam = step(n - 1, 0);
    EXPECT_LE(std::abs(seam), 2 * steepest + 16) << "the loop clicks: jump " << seam;
    // The slope carries on too: the seam's step is close to the steps either side of it.
    EXPECT_LE(std::abs(seam - step(n - 2, n - 1)), steepest + 16);
    EXPECT_LE(std::abs(step(0, 1) - seam), steepest + 16);
    // Never silent for long: a loop with a dead stretch would sound like the music stopped.
    std::size_t quietRun = 0, longestQuiet = 0;
    for (std::int16_t v : s) {
        quietRun = std::abs(static_cast<int>(v)) < 30 ? quietRun + 1 : 0;
        longestQuiet = std::max(longestQuiet, quietRun);
    }
    EXPECT_LT(longestQuiet, static_cast<std::size_t>(wav.rate / 2));
}

}  // namespace
