/*
 * Gives each media test a running game without a window or any files from the real game. The
 * fixture's constructor clears shared state, writes the clips, opens the host on temporary folders
 * and only then loads the two settings stores; the destructor undoes this. A derived fixture that
 * overrides SetUp must call the base version, which reports a host that failed to open.
 */
#pragma once
// A headless host with its own resource and data folders, short WAV clips for the sounds a test needs, and a
// fresh game state (support/GameState.h).

#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "engine/core/Engine.h"
#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "support/GameState.h"
#include "support/TestFiles.h"
#include "util/GameDesign.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace mediatest {

// A mono 16-bit 44.1 kHz WAV of `seconds` of a quiet tone, at res/<path>.wav.
inline void WriteWav(const std::filesystem::path& root, const std::string& path, double seconds) {
    const std::uint32_t rate = 44100;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> pcm(samples);
    // The sign flips every 50 samples, so a full wave takes 100: a square tone of 441 Hz.
    for (std::uint32_t i = 0; i < samples; ++i) pcm[i] = static_cast<std::int16_t>((i / 50) % 2 ? 800 : -800);
    const std::uint32_t dataBytes = samples * 2;
    const std::filesystem::path file = root / (path + ".wav");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes plus the
    // samples. Three seconds give 264600 data bytes and a size of 264636.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(dataBytes));
}

class MediaTest : public ::testing::Test {
protected:
    MediaTest() {
        engine::Log::SetStderrLevel(engine::LogLevel::Warning);
        testsupport::ResetGameState();
        engine::Resources::SetRoot(res_.Path());
        WriteWav(res_.Path(), "audio/bgm", 3.0);
        WriteWav(res_.Path(), "audio/merge", 0.2);
        WriteWav(res_.Path(), "audio/audio_btn", 0.1);
        engine::HostOptions options;
        options.headless = true;
        options.seed = 1;
        options.designSize = kGameDesignSize;
        options.dataDir = data_.Path();
        host_.emplace(options);
        opened_ = host_->Open();
        // Loaded after the host opens, because `dataDir` is set through its options.
        SaveFileStore::Instance().Init();
        SystemPrefs::Instance().Reload();
    }
    ~MediaTest() override {
        // Clears the game state while the engine still exists, before the host goes.
        testsupport::ResetGameState();
        host_.reset();
        testsupport::ResetGameState();  // what the host's teardown left behind
        engine::Resources::SetRoot({});
        engine::Log::SetStderrLevel(engine::LogLevel::Info);
    }
    // The constructor can't use ASSERT macros, so it keeps the result for this check.
    void SetUp() override { ASSERT_TRUE(opened_) << host_->LastError(); }

    engine::Host& Host() { return *host_; }
    engine::Engine& Engine() { return host_->GetEngine(); }
    const std::filesystem::path& ResRoot() const { return res_.Path(); }

private:
    testsupport::TempDir res_;
    testsupport::TempDir data_;
    std::optional<engine::Host> host_;
    bool opened_ = false;
};

}  // namespace mediatest
