#pragma once
// The one facade through which the game asks for advertising, as far as the game calls it today. The format
// managers and the companion-layer bridge come with the advertising work; until they install a presenter no
// interstitial is ever ready, so ShowIntAd shows nothing and answers at once through onClose (that is the
// facade's rule for "none shown"). Nothing here pretends an ad was shown. Main thread only.
//
//   AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT45, source, [] { /* after the ad, or at once */ });

#include "config/NumberConfig.h"
#include "util/Singleton.h"

#include <functional>
#include <string>

class AdTool : public Singleton<AdTool> {
public:
    using Action = std::function<void()>;
    // Shows an interstitial and answers true, calling onShow when it appears and onClose once when it has
    // closed; answers false (calling neither) when it has none ready.
    using InterstitialPresenter =
        std::function<bool(corvan::AdConfig::IntType intType, const std::string& source, Action onClose, Action onShow)>;
    // Where rewarded videos come from: whether one is ready, and showing it (rewarded(true) when it pays, before
    // closed). Empty: none is ever ready.
    struct RewardPresenter {
        std::function<bool()> isReady;
        std::function<void(const std::string& source, std::function<void(bool)> rewarded, Action closed)> show;
    };
    static constexpr const char* kVideoLoadingTip = "正在加载视频，请稍等。";

    static AdTool& inst() { return Instance(); }

    // Preloads every format, or interstitials only, so ads are ready when asked for. Without format managers
    // there is nothing to load: the request is logged.
    void RequestDefault(const std::string& source);
    void RequestIntDefault(const std::string& source);

    // An interstitial of kind `intType` when one is ready; `onClose` runs once: when the shown ad closes, or
    // at once when none is shown.
    void ShowIntAd(corvan::AdConfig::IntType intType, const std::string& source, Action onClose, Action onShow = {});
    // A rewarded video is ready; when none is and `isTip`, the toast "正在加载视频，请稍等。" shows for 2 s.
    bool IsRewardAvaiable(bool isTip);
    // Shows a rewarded video and answers true; false (after the tip, calling nothing) when none is ready.
    // Play pauses while it shows; `onReward` runs only when it paid, then `onClosedOrFail`; with `isResume`
    // play resumes when it closes.
    bool ShowVideo(const std::string& source, Action onReward, Action onClosedOrFail = {}, bool isResume = false);
    // True while a full-screen ad is on screen.
    bool IsShowing() const { return _isShowing; }

    // Where interstitials come from (the ad format managers; a stand-in in tests). Empty: none is ever ready.
    void SetInterstitialPresenter(InterstitialPresenter presenter) { presenter_ = std::move(presenter); }
    void SetRewardPresenter(RewardPresenter presenter) { rewardPresenter_ = std::move(presenter); }

    // "AdTool tag:{tag} , source:{source}." in the log.
    static void Log(const std::string& tag, const std::string& source);

private:
    friend class Singleton<AdTool>;
    AdTool() = default;
    void SetIsShowing(bool value);

    InterstitialPresenter presenter_;
    RewardPresenter rewardPresenter_;
    bool _isShowing = false;
};
