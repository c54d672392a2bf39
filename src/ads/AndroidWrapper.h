#pragma once
// The companion layer's ad classes reached through the Java bridge: "is loaded" questions at once, everything
// else queued to the main thread. Without a bridge every call throws, which the managers' guards log.

#include "ads/IMopubWrapper.h"
#include "ads/JavaBridge.h"

#include <memory>

class AndroidWrapper : public IMopubWrapper {
public:
    static constexpr const char* kAdManager = "com.corvan.utils.mopub.AdManager";
    static constexpr const char* kNativeVideoAd = "com.corvan.utils.mopub.NativeVideoAd";
    static constexpr const char* kNativeBannerAd = "com.corvan.utils.mopub.NativeBannerAd";
    static constexpr const char* kBannerAD = "com.corvan.utils.mopub.BannerAD";
    static constexpr const char* kNativeCardAd = "com.corvan.utils.mopub.NativeCardAd";
    static constexpr const char* kRewardVideoAD = "com.corvan.utils.mopub.RewardVideoAD";
    static constexpr const char* kInterstitialAD = "com.corvan.utils.mopub.InterstitialAD";

    // Makes one object of every class, once.
    explicit AndroidWrapper(std::shared_ptr<JavaBridge> bridge);

    void Init(const std::string& key) override;
    void LoadInterstitial(const std::string& key) override;
    void ShowInterstitial(const std::string& key) override;
    bool IsInterstitialLoaded(const std::string& key) override;
    void LoadRewardVideo(const std::string& key) override;
    void ShowRewardVideo(const std::string& key) override;
    bool IsRewardVideoLoaded(const std::string& key) override;
    void LoadNativeBanner(const std::string& key) override;
    void ShowNativeBanner(const std::string& key, engine::Rect rect) override;
    bool IsNativeBannerLoaded(const std::string& key) override;
    void HideNativeBanner(const std::string& key) override;
    void LoadBanner(const std::string& key) override;
    void ShowBanner(const std::string& key, engine::Rect rect) override;
    bool IsBannerLoaded(const std::string& key) override;
    void HideBanner(const std::string& key) override;
    void LoadNativeFull(const std::string& key) override;
    void ShowNativeFull(const std::string& key) override;
    bool IsNativeFullLoaded(const std::string& key) override;
    void HideNativeFull(const std::string& key) override;
    void SetMaxNativeFullClick(int value) override;
    void LoadNativeCard(const std::string& key) override;
    void ShowNativeCard(const std::string& key, engine::Rect rect) override;
    bool IsNativeCardLoaded(const std::string& key) override;
    void HideNativeCard(const std::string& key) override;

private:
    // At the next main-thread queue run; an exception there is logged.
    void Queue(const char* className, const char* method, std::vector<JavaBridge::Value> args);
    bool Ask(const char* className, const std::string& key);

    std::shared_ptr<JavaBridge> bridge_;
};
