#pragma once
// Shared by the UI framework's tests: a headless host on a fresh game state (support/GameState.h), and small
// helpers to look at what the player would see.

#include "engine/core/Engine.h"
#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"
#include "support/GameState.h"
#include "support/TestFiles.h"
#include "util/GameDesign.h"

#include <gtest/gtest.h>

#include <optional>

namespace uitest {

// A fixture base: an open headless host, nothing left over from an earlier test.
class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest() {
        // Information lines stay in the captures; the test output keeps warnings and errors only.
        engine::Log::SetStderrLevel(engine::LogLevel::Warning);
        testsupport::ResetGameState();
        engine::HostOptions options;
        options.headless = true;
        options.seed = 1;
        options.designSize = kGameDesignSize;
        options.dataDir = data_.Path();  // nothing a test stores reaches the player's folders
        host_.emplace(options);
        opened_ = host_->Open();
    }
    ~HeadlessTest() override {
        testsupport::ResetGameState();
        host_.reset();
        testsupport::ResetGameState();  // what the host's teardown left behind
        engine::Log::SetStderrLevel(engine::LogLevel::Info);
    }
    void SetUp() override { ASSERT_TRUE(opened_) << host_->LastError(); }

    engine::Host& Host() { return *host_; }
    engine::Engine& Engine() { return host_->GetEngine(); }
    // Lays the UI out as if the screen had `width` × `height` pixels.
    void SetScreen(float width, float height) { engine::UiSystem::Of(Engine()).SetScreenSize({width, height}); }
    void Frames(int count) { host_->RunFrames(count); }

private:
    testsupport::TempDir data_;
    std::optional<engine::Host> host_;
    bool opened_ = false;
};

}  // namespace uitest
