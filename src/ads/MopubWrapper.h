#pragma once
// The bridge object: the game's ad calls go through it to the implementation in use, and the companion layer's
// callbacks come back to it by method name, each with one JSON string (the object is named "MopubWrapper" so
// the layer can address it; it survives scene changes). The format managers are its only users.

#include "ads/IMopubWrapper.h"
#include "ads/JavaBridge.h"
#include "util/ComponentSingleton.h"

#include <functional>
#include <memory>
#include <string>

// Which implementation Init makes: the companion layer over the Java bridge, or the offline substitute.
enum class AdWrapperKind { Android, Default };

class MopubWrapper : public ComponentSingleton<MopubWrapper>, public JavaMessageReceiver {
public:
    class NativeAdListener {
    public:
        virtual ~NativeAdListener() = default;
        virtual void OnNativeLoad(const std::string& unitId) = 0;
        virtual void OnNativeFail(const std::string& unitId, const std::string& errorMsg) = 0;
        virtual void OnNativeImpression(const std::string& unitId) = 0;
        virtual void OnNativeClick(const std::string& unitId) = 0;
        virtual void OnNativeClose(const std::string& unitId) = 0;
    };
    class RewardAdListener {
    public:
        virtual ~RewardAdListener() = default;
        virtual void OnRewardAdLoad(const std::string& unitId) = 0;
        virtual void OnRewardAdFail(const std::string& unitId, const std::string& errorMsg) = 0;
        virtual void OnRewardAdImpression(const std::string& unitId) = 0;
        virtual void OnRewardAdClick(const std::string& unitId) = 0;
        virtual void OnRewardAdClose(const std::string& unitId, bool isRewarded) = 0;
    };
    class InterstitialListener {
    public:
        virtual ~InterstitialListener() = default;
        virtual void OnInterstitialLoad(const std::string& unitId) = 0;
        virtual void OnInterstitialFail(const std::string& unitId, const std::string& errorMsg) = 0;
        virtual void OnInterstitialImpression(const std::string& unitId) = 0;
        virtual void OnInterstitialClick(const std::string& unitId) = 0;
        virtual void OnInterstitialClose(const std::string& unitId) = 0;
    };
    class BannerListener {
    public:
        virtual ~BannerListener() = default;
        virtual void OnBannerLoad(const std::string& unitId) = 0;
        virtual void OnBannerFail(const std::string& unitId, const std::string& errorMsg) = 0;
        virtual void OnBannerImpression(const std::string& unitId) = 0;
        virtual void OnBannerClick(const std::string& unitId) = 0;
        virtual void OnBannerClose(const std::string& unitId) = 0;
    };

    MopubWrapper() = default;

    // The implementation the next Init makes (the Android build always uses the Java bridge).
    static void SetWrapperKind(AdWrapperKind kind);
    static AdWrapperKind GetWrapperKind();

    // Makes the implementation and starts it with AD_APPKEY + "|" + AD_APPID.
    void Init();
    // The implementation in use (nullptr before Init).
    IMopubWrapper* wrapper() const { return wrapper_.get(); }

    void LoadBanner(const std::string& key);
    void ShowBanner(const std::string& key, engine::Rect rect);
    void HideBanner(const std::string& key);
    bool IsBannerLoaded(const std::string& key);
    void LoadInterstitial(const std::string& key);
    void ShowInterstitial(const std::string& key);
    bool IsInterstitialLoaded(const std::string& key);
    void LoadReward(const std::string& key);
    void ShowReward(const std::string& key);
    bool IsRewardLoaded(const std::string& key);
    // Native units are routed by name: the card, the full-screen ad and the native banner; others do nothing.
    void LoadNative(const std::string& key);
    void ShowNative(const std::string& key, engine::Vector2 rootPos, engine::Vector2 rootSize);
    void HideNative(const std::string& key);
    bool IsNativeLoaded(const std::string& key);
    void SetMaxNativeFullClick(int value);

    // The first native listener stays (the key is ignored); the others are replaced by each registration.
    void SetNativeListener(const std::string& key, NativeAdListener* listener);
    NativeAdListener* getNativeListener(const std::string&) const { return _nativeAdListener; }
    void SetRewardAdListener(RewardAdListener* listener) { _rewardAdListener = listener; }
    void SetInterstitialListener(InterstitialListener* listener) { _interstitialListener = listener; }
    void SetBannerListener(BannerListener* listener) { _BannerListener = listener; }

    // The companion layer's callbacks. A message that is no JSON object or lacks a string member it needs is
    // logged and dropped; nothing reaches the listener.
    void OnInitFinish(const std::string& json);
    void OnBannerLoad(const std::string& json);
    void OnBannerFail(const std::string& json);
    void OnBannerImpression(const std::string& json);
    void OnBannerClick(const std::string& json);
    void OnBannerClose(const std::string& json);
    void OnInterstitialLoad(const std::string& json);
    void OnInterstitialFail(const std::string& json);
    void OnInterstitialImpression(const std::string& json);
    void OnInterstitialClick(const std::string& json);
    void OnInterstitialClose(const std::string& json);
    void OnRewardAdLoad(const std::string& json);
    void OnRewardAdFail(const std::string& json);
    void OnRewardAdImpression(const std::string& json);
    void OnRewardAdClick(const std::string& json);
    void OnRewardAdClose(const std::string& json);
    void onNativeLoad(const std::string& json);
    void onNativeFail(const std::string& json);
    void onNativeImpression(const std::string& json);
    void onNativeClick(const std::string& json);
    void onNativeClose(const std::string& json);

    // {"posX":"12","posY":"2","sizeX":"1080","sizeY":"181"}: each value rounded, halves to even.
    static std::string ToJson(engine::Rect rect);

    bool ReceiveMessage(const std::string& method, const std::string& json) override;

    // Test only: the implementation in use, instead of the one Init makes.
    void SetWrapperForTests(std::unique_ptr<IMopubWrapper> wrapper) { wrapper_ = std::move(wrapper); }

private:
    std::unique_ptr<IMopubWrapper> wrapper_;
    NativeAdListener* _nativeAdListener = nullptr;
    RewardAdListener* _rewardAdListener = nullptr;
    InterstitialListener* _interstitialListener = nullptr;
    BannerListener* _BannerListener = nullptr;
};
