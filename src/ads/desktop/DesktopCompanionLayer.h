#pragma once
// The companion layer on the desktop, in process: the ad classes and the device helper of the Java bridge,
// served by a simulated ad network and drawn with the engine as clearly labelled stand-in ads above everything
// (they take the pointer). What the game relies on holds: IsLoaded answers at once; every Load gets exactly one
// load or fail callback; a full-screen ad reports its impression, then its close; a rewarded video's close says
// "isRewarded":"true" only when it played to the end; banners and native cards stay inside their rectangle until
// hidden; Init is answered by OnInitFinish. Callbacks go to "MopubWrapper" through JavaBridge::SendMessage.
//
// Stand-in nodes (for scripts): "AdInterstitial" with "AdInterstitialClose"; "AdRewardVideo" with "AdCountdown"
// and "AdRewardClose"; "AdBanner"; "AdNativeCard" with "AdNativeCardClose"; "AdNativeFull" with
// "AdNativeFullClose". Main thread only.

#include "ads/JavaBridge.h"
#include "ads/desktop/SimulatedAdNetwork.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {
class Node;
class Text;
}  // namespace engine
class Timer;

class DesktopCompanionLayer : public JavaBridge, public std::enable_shared_from_this<DesktopCompanionLayer> {
public:
    static constexpr const char* kReceiver = "MopubWrapper";

    static std::shared_ptr<DesktopCompanionLayer> Make(SimulatedAdNetworkSettings settings, std::uint64_t seed);
    ~DesktopCompanionLayer() override;

    bool NewObject(const std::string& className) override;
    Value CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args) override;
    bool TakeBackKey() override;

    // What a player does to the stand-ins (tests; scripts tap the nodes instead).
    bool CloseInterstitial();
    bool CloseRewardVideo();
    bool CloseNativeCard();
    bool CloseNativeFull();
    // Told the name of every stand-in as it is drawn ("+AdInterstitial") and as it goes ("-AdInterstitial").
    void SetObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }
    // The stand-in of that name is on screen.
    bool IsDrawn(const std::string& nodeName) const;
    const SimulatedAdNetwork& Network() const { return network_; }

private:
    DesktopCompanionLayer(SimulatedAdNetworkSettings settings, std::uint64_t seed);

    enum class Format { Interstitial, Reward, Banner, NativeBanner, NativeCard, NativeFull };
    struct Shown {
        engine::Handle<engine::Node> node;
        std::string key;
    };

    static bool FormatOf(const std::string& className, Format& format);
    void Load(Format format, const std::string& key);
    bool IsLoaded(Format format, const std::string& key) const;
    void Show(Format format, const std::string& key, const std::string& rectJson);
    void Hide(Format format, const std::string& key);
    void Send(Format format, const char* event, std::vector<std::string> pairs);
    void Close(Format format, bool rewarded);

    engine::Node* Overlay();
    engine::Node* DrawFullScreen(const std::string& name, const std::string& title, const std::string& closeName,
                                 Format format);
    engine::Node* DrawInRect(const std::string& name, const std::string& title, engine::Rect rect,
                             const std::string& closeName, Format format);

    SimulatedAdNetwork network_;
    std::set<std::string> created_;
    std::set<std::pair<int, std::string>> loaded_;
    std::map<int, Shown> shown_;
    engine::Handle<engine::Node> overlay_;
    std::shared_ptr<Timer> videoTimer_;
    bool videoEarned_ = false;
    int maxClickCnt_ = 0;
    std::function<void(const std::string&)> observer_;
};
