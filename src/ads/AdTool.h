#pragma once
// The one facade through which the game asks for advertising. It decides whether an ad may be requested or
// shown (the stored ad unlock, the reward unlock and the interstitial interval), preloads every format, shows
// banners, native cards, interstitials and rewarded videos through the format managers (AdManager), pauses and
// resumes play around rewarded videos and keeps IsShowing while a full-screen ad is up. Every call into the
// managers is guarded: an exception is logged and a question then answers false. Main thread only.
//
//   AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT123, "GAMEOVER_HOME", [] { /* after the ad */ });

#include "ads/NativeAdArea.h"
#include "config/NumberConfig.h"
#include "util/Singleton.h"

#include <cstdint>
#include <functional>
#include <string>

class AdTool : public Singleton<AdTool> {
public:
    using Action = std::function<void()>;
    static constexpr const char* kAdUnlockKey = "app_is_ad_unlock";
    static constexpr const char* kVideoLoadingTip = "正在加载视频，请稍等。";

    static AdTool& inst() { return Instance(); }

    // Starts the format managers; once, from the launch sequence.
    void Init();
    // The first finished tutorial: ads unlock for good (stored) and everything preloads ("FirstUnlock").
    void UnlockAd();

    bool IsAdUnlock() const { return isAdUnlock; }
    void SetIsAdUnlock(bool value);
    bool IsRewardUnlock() const { return isRewardUnlock; }
    void SetIsRewardUnlock(bool value) { isRewardUnlock = value; }

    // Preloading: every format in order (reward, banner, native card, interstitial, resume interstitial), or one.
    void RequestDefault(const std::string& source);
    void RequestReward(const std::string& source);
    void RequestBannerDefault(const std::string& source);
    void RequestNative(const std::string& source);
    void RequestIntDefault(const std::string& source);
    void RequestAppresume(const std::string& source);

    // Loaded and ready. With `isTip`, no video shows the toast "正在加载视频，请稍等。" for 2 s.
    bool IsRewardAvaiable(bool isTip);
    bool IsBannerAvaiable();
    bool IsNativeAvaiable();
    bool IsNormalAvaiable();
    bool IsAppresumeAvaiable();

    // A rewarded video; true when one was started. `onReward` only when it was earned, before `onClosedOrFail`;
    // `onFailed` at most once; with `isResume` play resumes when it closes or fails.
    bool ShowVideo(const std::string& source, Action onReward, Action onClosedOrFail = {}, Action onShow = {},
                   Action onFailed = {}, bool isResume = false);
    // An interstitial if the rules allow; `onClose` runs once: when it closes, or at once when none is shown.
    void ShowIntAd(corvan::AdConfig::IntType intType, const std::string& source, Action onClose, Action onShow = {});

    // A banner in the slot's area; false when ads are locked, none is loaded, or one is already shown.
    bool ShowBannerDefault(NativeAdArea& slot, const std::string& source);
    void HideBannerDefault(const std::string& source);
    // A native card in the slot's area; false when ads are locked or none is loaded.
    bool ShowNativeDefault(NativeAdArea& slot, const std::string& source, Action onClose);
    void HideNativeDefault(const std::string& source);

    // The interval rule: seconds between interstitials for the current balance; whether the kind is unlocked;
    // whether the kind is held back now (locked, or too soon after the last interstitial closed).
    float intLimitTime() const;
    bool IsIntUnlock(corvan::AdConfig::IntType kind) const;
    bool IsTimeLimit(corvan::AdConfig::IntType kind) const;

    bool IsShowing() const { return _isShowing; }
    void SetIsShowing(bool value);
    // The ad-watch message's payload (a bool) becomes IsShowing.
    void OnAdsWatchChange(const std::any& obj);

    // Where the player's balance (hundredths) comes from; the player account installs it. Unset: 0.
    static void SetCashSource(std::function<std::int32_t()> source);

    // "AdTool tag:{tag} , source:{source}.".
    static void Log(const std::string& tag, const std::string& source);

    bool isBannerShow = false;
    float lastShowIntTime = -2147483648.0f;

private:
    friend class Singleton<AdTool>;
    AdTool();
    static float Now();

    bool isAdUnlock = true;
    bool isRewardUnlock = true;
    bool _isShowing = false;
};
