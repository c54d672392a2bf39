// The generated resource folder: every picture and sound the game loads is there, decodes, has the size the
// layouts are made for, and sounds are clean (no clipping, no click at their edges, a seamless music loop).

#include "MediaFiles.h"

#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using assets_test::Png;
using assets_test::ReadPng;
using assets_test::ReadWav;
using assets_test::Wav;

const fs::path kRes = VANTLE_RES_DIR;
// The synthesized sounds as made, before they are compressed into res/audio/.
const fs::path kSounds = VANTLE_SOUND_DIR;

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
    for (int n = 1; n <= 5; ++n) expected.push_back({"Textures/combo_" + std::to_string(n), 440, 140});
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

// The guide and help illustrations are cards drawn whole: nothing runs off the picture (its outermost pixels are
// all see-through, so a glow or a hand is never cut straight at the edge) and the card covers its middle.
TEST(ResourceFolder, IllustrationsAreWholeCards) {
    for (const char* name : {"guide_1", "guide_2", "guide_3", "help_1", "help_2", "help_3", "help_4"}) {
        SCOPED_TRACE(name);
        const Png png = ReadPng(kRes / "Textures" / (std::string(name) + ".png"));
        ASSERT_EQ(png.error, "");
        ASSERT_EQ(png.channels, 4);
        const std::vector<unsigned char> pixels = assets_test::Pixels(png);
        ASSERT_FALSE(pixels.empty());
        auto alpha = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * png.width + x) * 4 + 3]; };
        int visibleOnEdge = 0;
        for (int i = 0; i < png.width; ++i) {
            visibleOnEdge += alpha(i, 0) != 0;
            visibleOnEdge += alpha(i, png.height - 1) != 0;
        }
        for (int i = 0; i < png.height; ++i) {
            visibleOnEdge += alpha(0, i) != 0;
            visibleOnEdge += alpha(png.width - 1, i) != 0;
        }
        EXPECT_EQ(visibleOnEdge, 0);
        EXPECT_EQ(alpha(png.width / 2, png.height / 2), 255);
        EXPECT_EQ(alpha(png.width / 2, 40), 255);  // the card's top, well inside its shadow margin
    }
}

int Peak(const std::vector<std::int16_t>& s) {
    int top = 0;
    for (std::int16_t v : s) top = std::max(top, std::abs(static_cast<int>(v)));
    return top;
}

struct Clip {
    const char* name;  // the audio id's name: the file is audio/<name>.ogg, made from sound/<name>.wav
    double minSeconds;
    double maxSeconds;
};

// Every audio id 0..10 in order; bgm (3) is the music.
const Clip kClips[] = {
    {"audio_btn", 0.05, 0.5},  {"audio_pause_in", 0.1, 1.0}, {"audio_pause_out", 0.1, 1.0}, {"bgm", 60, 120},
    {"Congrats", 0.8, 4.0},    {"Fail", 0.5, 3.0},           {"NONE", 0.02, 0.5},          {"merge", 0.2, 1.5},
    {"select", 0.05, 0.5},     {"newrecordend", 0.5, 3.0},   {"end", 0.4, 2.5},
};

TEST(ResourceFolder, EveryAudioIdHasACleanClip) {
    for (const Clip& clip : kClips) {
        SCOPED_TRACE(clip.name);
        const fs::path file = kSounds / (std::string(clip.name) + ".wav");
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

// What the game plays is the Ogg Vorbis copy of each sound: as long as its source, read from the file without
// decoding it, and a fraction of its size.
TEST(ResourceFolder, EverySoundIsCompressedAndKnowsItsLength) {
    std::vector<std::string> names{"merge_2", "merge_3", "merge_4", "merge_5"};
    for (const Clip& clip : kClips) names.emplace_back(clip.name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path ogg = kRes / "audio" / (name + ".ogg");
        ASSERT_TRUE(fs::exists(ogg)) << "missing " << ogg;
        EXPECT_FALSE(fs::exists(kRes / "audio" / (name + ".wav"))) << "the uncompressed copy is shipped too";
        const Wav wav = ReadWav(kSounds / (name + ".wav"));
        ASSERT_EQ(wav.error, "");
        std::ifstream in(ogg, std::ios::binary);
        auto bytes = std::make_shared<engine::Bytes>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const auto loaded = engine::ResourceKind<engine::AudioClip>::Decode(bytes, "audio/" + name);
        ASSERT_TRUE(loaded);
        EXPECT_NEAR(loaded->Length(), wav.Seconds(), 0.001);
        if (wav.Seconds() > 1.0) {
            EXPECT_LT(fs::file_size(ogg) * 4, fs::file_size(kSounds / (name + ".wav")));
        }
    }
}

// The merges of a chain climb: each step's clip sounds higher than the one before (more zero crossings in the
// opening bloop), and each is as clean as the plain one.
TEST(ResourceFolder, TheMergesOfAChainClimbInPitch) {
    int lower = 0;
    for (const char* name : {"merge", "merge_2", "merge_3", "merge_4", "merge_5"}) {
        SCOPED_TRACE(name);
        const Wav wav = ReadWav(kSounds / (std::string(name) + ".wav"));
        ASSERT_EQ(wav.error, "");
        ASSERT_GT(wav.samples.size(), static_cast<std::size_t>(wav.rate / 10));
        EXPECT_LT(Peak(wav.samples), 32000);
        EXPECT_LT(std::abs(wav.samples.front()), 300) << "starts with a click";
        int crossings = 0;
        for (std::size_t i = 1; i < static_cast<std::size_t>(wav.rate * 0.08); ++i)
            if ((wav.samples[i - 1] < 0) != (wav.samples[i] < 0)) ++crossings;
        EXPECT_GT(crossings, lower);
        lower = crossings;
    }
}

// The music is long and does not repeat itself within the loop: no stretch of eight bars comes back as it was.
TEST(ResourceFolder, MusicDoesNotRepeatItselfWithinTheLoop) {
    const Wav wav = ReadWav(kSounds / "bgm.wav");
    ASSERT_EQ(wav.error, "");
    const std::size_t section = static_cast<std::size_t>(wav.rate) * 24;  // eight bars at 80 beats a minute
    ASSERT_GE(wav.samples.size(), 3 * section);
    for (std::size_t other : {section, 2 * section}) {
        double difference = 0, loudness = 0;
        for (std::size_t i = 0; i < section; ++i) {
            difference += std::abs(static_cast<double>(wav.samples[i]) - wav.samples[other + i]);
            loudness += std::abs(static_cast<double>(wav.samples[i]));
        }
        EXPECT_GT(difference, 0.3 * loudness) << "the section at " << other / wav.rate << " s repeats the first";
    }
}

// The music loops for ever: its last sample must lead into its first like any two neighbours inside it.
TEST(ResourceFolder, MusicLoopJoinsItsEndToItsStart) {
    const Wav wav = ReadWav(kSounds / "bgm.wav");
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
