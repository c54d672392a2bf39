#pragma once
// The game's real ad stack (facade, managers, bridge) over the desktop companion layer, set up for tests: every
// load answers in the next frames, filled or (fill rate 0) not, and ads are unlocked as after the tutorial.

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "ads/AdTool.h"
#include "ads/JavaBridge.h"
#include "ads/MopubWrapper.h"
#include "ads/desktop/DesktopCompanionLayer.h"
#include "config/ADDefine.h"
#include "engine/core/Engine.h"

#include <memory>
#include <string>
#include <vector>

namespace uitest {

struct TestAdsOptions {
    double fillRate = 1.0;
    double videoSeconds = 0.0;  // a rewarded video pays at once
    bool unlocked = true;
};

class TestAds {
public:
    explicit TestAds(TestAdsOptions options = {}) {
        AdSettings::ApplyDefaults();
        SimulatedAdNetworkSettings network;
        network.fillRate = options.fillRate;
        network.latencyMinSeconds = 0.0;
        network.latencyMaxSeconds = 0.0;
        network.videoSeconds = options.videoSeconds;
        layer_ = DesktopCompanionLayer::Make(network, 1);
        JavaBridge::SetCurrent(layer_);
        MopubWrapper::SetWrapperKind(AdWrapperKind::Android);
        AdTool::inst().SetIsAdUnlock(options.unlocked);
        AdTool::inst().Init();
        AdTool::inst().RequestDefault("test");
    }
    ~TestAds() {
        layer_->SetObserver({});
        JavaBridge::SetCurrent(nullptr);
    }
    TestAds(const TestAds&) = delete;
    TestAds& operator=(const TestAds&) = delete;

    DesktopCompanionLayer& Layer() { return *layer_; }

private:
    std::shared_ptr<DesktopCompanionLayer> layer_;
};

// Interstitials as a player sees them: "ad shown <source>" when one comes on screen, closed by the player
// `frames` frames later ("ad closed").
class InterstitialStandIn : public TestAds {
public:
    InterstitialStandIn(engine::Engine& engine, std::vector<std::string>* journal, int frames)
        : engine_(engine), journal_(journal), frames_(frames) {
        Layer().SetObserver([this](const std::string& event) {
            if (event != "+AdInterstitial") return;
            journal_->push_back("ad shown " + AdManager::Common::inst().GetShowSource(ADDefine::AD_UNIT_INT_NORMAL));
            left_ = frames_;
        });
        hook_ = engine_.AddFrameHook(engine::FramePhase::Update, [this] {
            if (left_ <= 0 || --left_ > 0) return;
            journal_->push_back("ad closed");
            Layer().CloseInterstitial();
        });
    }
    ~InterstitialStandIn() { engine_.RemoveFrameHook(hook_); }
    bool Showing() { return Layer().IsDrawn("AdInterstitial"); }

private:
    engine::Engine& engine_;
    std::vector<std::string>* journal_;
    int frames_;
    int left_ = 0;
    engine::FrameHookId hook_ = 0;
};

}  // namespace uitest
