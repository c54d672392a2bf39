#pragma once
// Shared by the launch sequence, scene switch and remote-configuration tests: a headless host with a private
// resource and data folder, a fresh game state (support/GameState.h), the launch's components registered, no
// backend configured, and the analytics events as the desktop services recorded them.

#include "support/GameState.h"
#include "support/TestFiles.h"

#include "analytics/DesktopAnalytics.h"
#include "backend/BlockManager.h"
#include "backend/VeskoHttp.h"
#include "backend/protocol/VeskoDefine.h"
#include "config/CorvanConfig.h"
#include "config/NumberConfig.h"
#include "config/SystemPrefs.h"
#include "game/GlobalGameManager.h"
#include "launch/LaunchComponents.h"
#include "launch/LaunchView.h"
#include "util/Loom.h"
#include "util/Singleton.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/resources/Resources.h"
#include "util/GameDesign.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace launch_test {

struct SentEvent {
    std::string name;
    AnalyticsTexts params;
};

class LaunchHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        testsupport::ResetGameState();
        GlobalGameManager::InstallGameFlow();
        BlockManager::inst().isEnable = false;
        ThirdInnerSdk::DesktopAnalyticsLog::Instance().Clear();
        LaunchView::view = {};
        RegisterLaunchComponents();
        engine::Resources::SetRoot(ResourceRoot());
        engine::HostOptions options;
        options.headless = true;
        options.seed = 5;
        options.designSize = kGameDesignSize;
        options.dataDir = data.Path();
        options.render = Renders();
        host = std::make_unique<engine::Host>(options);
        ASSERT_TRUE(host->Open());
        SystemPrefs::Instance().Reload();
    }
    void TearDown() override {
        host.reset();
        testsupport::ResetGameState();
        LaunchView::view = {};
        engine::Resources::SetRoot({});
        engine::Paths::SetOverride({});
        SystemPrefs::Instance().Reload();
        engine::Log::SetEchoToStderr(true);
    }

    // Where templates are read: the test's own folder unless a test reads the built game's.
    virtual std::filesystem::path ResourceRoot() const { return res.Path(); }
    virtual bool Renders() const { return false; }

    void WriteResource(const std::string& path, const std::string& text) const {
        const std::filesystem::path file = res.Path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    engine::Engine& Engine() { return host->GetEngine(); }

    // Steps frames of 1/60 s (with a short real pause, so loopback transfers move) until `done`; false when
    // `seconds` of real time pass first.
    bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host->Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // The analytics events UMeng got, in order.
    static std::vector<SentEvent> Events() {
        std::vector<SentEvent> events;
        for (const ThirdInnerSdk::SentAnalytics& sent : ThirdInnerSdk::DesktopAnalyticsLog::Instance().Sent())
            if (sent.service == "UMeng" && sent.call == "onEvent") events.push_back({sent.event, sent.params});
        return events;
    }
    static const SentEvent* EventNamed(const std::vector<SentEvent>& events, const std::string& name) {
        for (const SentEvent& event : events)
            if (event.name == name) return &event;
        return nullptr;
    }
    static bool HasEvent(const std::string& name) {
        const std::vector<SentEvent> events = Events();
        return EventNamed(events, name) != nullptr;
    }

    engine::LogCapture log;
    testsupport::TempDir res;
    testsupport::TempDir data;
    std::unique_ptr<engine::Host> host;
};

}  // namespace launch_test
