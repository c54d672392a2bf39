/*
 * Builds a fresh ad stack for each test and takes it down afterwards, so that settings and records
 * do not pass from one test to the next. The fixture's constructor opens the host and installs
 * analytics services that write into the fixture's own vectors. A test then calls Start, which
 * connects the simulated layer before it starts the facade, and moves time on with Frames or
 * RunFor, during which queued work and callbacks arrive. Results are read from the layer, the
 * captured log, the vectors through Named, and PlayStates for the bus.
 */
#pragma once
// The ad subsystem under test as the game runs it: a headless host, the facade, the managers and the bridge over
// the desktop companion layer with a simulated network of the test's choosing, and what the analytics services,
// the bus and the log received.

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "ads/AdTool.h"
#include "ads/JavaBridge.h"
#include "ads/MopubWrapper.h"
#include "ads/desktop/DesktopCompanionLayer.h"
#include "analytics/AnalyticsServices.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/ADDefine.h"
#include "config/NumberConfig.h"
#include "config/SystemPrefs.h"
#include "engine/core/Engine.h"
#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "support/TestFiles.h"
#include "util/GameDesign.h"
#include "util/Loom.h"
#include "util/Singleton.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace adstest {

// One event as a service got it; both recording services use this form, so Named can search either
// list.
struct SentEvent {
    std::string name;
    std::map<std::string, std::string> params;
};

// Writes into a vector it does not own, which must outlive it. The fixture uninstalls the services
// before its vectors are destroyed.
class RecordingUMeng : public ThirdInnerSdk::UMengAgent {
public:
    explicit RecordingUMeng(std::vector<SentEvent>* sent) : sent_(sent) {}
    void Init(const std::string&, const std::string&) override {}
    void SetLogEnabled(bool) override {}
    // A bare event is stored with an empty map, so the record does not tell it from one sent with
    // empty parameters.
    void OnEvent(const std::string& name) override { sent_->push_back({name, {}}); }
    void OnEvent(const std::string& name, const AnalyticsTexts& params) override { sent_->push_back({name, params}); }

private:
    std::vector<SentEvent>* sent_;
};

class RecordingTalkingData : public ThirdInnerSdk::TalkingDataAgent {
public:
    explicit RecordingTalkingData(std::vector<SentEvent>* sent) : sent_(sent) {}
    // The second argument is left out of the record, so tests that check it need another service.
    void OnEvent(const std::string& id, const std::string&, const AnalyticsTexts& params) override {
        sent_->push_back({id, params});
    }
    void OnPause() override {}

private:
    std::vector<SentEvent>* sent_;
};

// Accepts a registration and keeps nothing of it.
class SilentReYun : public ThirdInnerSdk::ReYunTracking {
public:
    void Register(const std::string&) override {}
};

// The GAME_PLAY_STATE sub-types sent while it lives.
class PlayStates {
public:
    // Adding and removing use the same listener_ object. The removal matters because the listener
    // points back to this object, which is also why it must not be copied or moved while
    // listening.
    PlayStates() { UI::Message::AddListener(UI::MsgType::GAME_PLAY_STATE, listener_); }
    ~PlayStates() { UI::Message::RemoveListener(UI::MsgType::GAME_PLAY_STATE, listener_); }
    std::vector<UI::MsgSubType> states;

private:
    // The pointer form of any_cast gives null for a payload of another type, so such a message is
    // passed over instead of throwing.
    UI::Message::Listener listener_{[this](const std::any& payload) {
        if (const auto* state = std::any_cast<UI::MsgSubType>(&payload)) states.push_back(*state);
    }};
};

// Tests name just the options they change. Designated initializers must follow the order of
// declaration, so moving a member can break those calls.
struct NetworkOptions {
    double fillRate = 1.0;
    double latency = 0.0;  // real seconds, every load
    double videoSeconds = 1.0;
    bool unlocked = true;
};

class AdsTest : public ::testing::Test {
protected:
    // The resets come first, so the host and the settings start without what an earlier test left.
    // A fatal assertion cannot be used in a constructor, so the result of Open is kept for SetUp
    // to check.
    AdsTest() {
        engine::Log::SetStderrLevel(engine::LogLevel::Warning);
        ResetAllSingletonsForTests();
        Loom::ResetForTests();
        engine::HostOptions options;
        options.headless = true;
        options.designSize = kGameDesignSize;
        options.seed = 1;
        options.dataDir = data_.Path();
        host_.emplace(options);
        opened_ = host_->Open();
        SystemPrefs::Instance().Reload();  // a fresh install: this test's own, empty store
        AdSettings::ApplyDefaults();
        // A new object per test, so a changed intAdTimeDt ends with the test that set it.
        corvan::NumberConfig::SetInstance(std::make_shared<corvan::NumberConfig>());
        ThirdInnerSdk::SetAnalyticsServices({std::make_shared<RecordingUMeng>(&umeng),
                                             std::make_shared<RecordingTalkingData>(&talkingData),
                                             std::make_shared<SilentReYun>()});
    }
    ~AdsTest() override {
        // The order matters: the bridge, the cash source and the services may refer to the fixture
        // or to a test's locals, so they are let go first. The singletons are reset while the host
        // still exists.
        JavaBridge::SetCurrent(nullptr);
        AdTool::SetCashSource({});
        ThirdInnerSdk::SetAnalyticsServices({});
        ResetAllSingletonsForTests();
        host_.reset();
        Loom::ResetForTests();
        corvan::NumberConfig::SetInstance(nullptr);
        engine::Log::SetStderrLevel(engine::LogLevel::Info);
    }
    void SetUp() override { ASSERT_TRUE(opened_) << host_->LastError(); }

    // The companion layer and the ad stack, started as the launch does (Init, then RequestDefault).
    void Start(NetworkOptions options = {}, bool request = true) {
        SimulatedAdNetworkSettings network;
        network.fillRate = options.fillRate;
        // The same value for both ends makes the load time fixed, so tests can place their checks
        // before and after it.
        network.latencyMinSeconds = options.latency;
        network.latencyMaxSeconds = options.latency;
        network.videoSeconds = options.videoSeconds;
        layer_ = DesktopCompanionLayer::Make(network, 7);
        JavaBridge::SetCurrent(layer_);
        // The bridge and the wrapper kind are in place before Init, so the managers start on this
        // layer.
        MopubWrapper::SetWrapperKind(AdWrapperKind::Android);
        // Comes before the default request, because a locked facade does not load a banner.
        if (options.unlocked) AdTool::inst().SetIsAdUnlock(true);
        AdTool::inst().Init();
        if (request) {
            // With the default latency of 0, these frames let the answers arrive before the test
            // goes on. A test that passes false makes its own first request.
            AdTool::inst().RequestDefault("GameLaunch");
            Frames(6);
        }
    }

    void Frames(int count) { host_->RunFrames(count); }
    void RunFor(double seconds) { host_->RunFor(seconds); }
    engine::Engine& Engine() { return host_->GetEngine(); }
    DesktopCompanionLayer& Layer() { return *layer_; }

    // The events of that name (and unit, when given) the given service received.
    static std::vector<SentEvent> Named(const std::vector<SentEvent>& sent, const std::string& name,
                                        const std::string& unit = "") {
        // When a unit is given, an event without an "adunit" parameter is left out; the count
        // comes before at(), which would throw on a missing key.
        std::vector<SentEvent> found;
        for (const SentEvent& event : sent)
            if (event.name == name &&
                (unit.empty() || (event.params.count("adunit") && event.params.at("adunit") == unit)))
                found.push_back(event);
        return found;
    }

    std::vector<SentEvent> umeng;
    std::vector<SentEvent> talkingData;
    engine::LogCapture log;

private:
    // Declared before the host and so destroyed after it, which keeps the data directory in place
    // as long as the host may use it.
    testsupport::TempDir data_;
    std::optional<engine::Host> host_;
    bool opened_ = false;
    std::shared_ptr<DesktopCompanionLayer> layer_;
};

}  // namespace adstest
