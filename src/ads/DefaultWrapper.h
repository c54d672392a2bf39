#pragma once
// The offline substitute for the companion layer: no ads at all, answered at once. Every rewarded video is
// granted, interstitials complete at once, banners and native cards count as ready but nothing is drawn.

#include "ads/IMopubWrapper.h"

class DefaultWrapper : public IMopubWrapper {
public:
    void Init(const std::string&) override {}
    void LoadInterstitial(const std::string& key) override;
    void ShowInterstitial(const std::string& key) override;
    bool IsInterstitialLoaded(const std::string&) override { return isInterstitialLoaded; }
    void LoadRewardVideo(const std::string& key) override;
    void ShowRewardVideo(const std::string& key) override;
    bool IsRewardVideoLoaded(const std::string&) override { return isRewardLoaded; }
    void LoadNativeBanner(const std::string&) override {}
    void ShowNativeBanner(const std::string&, engine::Rect) override {}
    bool IsNativeBannerLoaded(const std::string&) override { return false; }
    void HideNativeBanner(const std::string&) override {}
    void LoadBanner(const std::string&) override {}
    void ShowBanner(const std::string&, engine::Rect) override {}
    bool IsBannerLoaded(const std::string&) override { return true; }
    void HideBanner(const std::string&) override {}
    void LoadNativeFull(const std::string&) override {}
    void ShowNativeFull(const std::string&) override {}
    bool IsNativeFullLoaded(const std::string&) override { return false; }
    void HideNativeFull(const std::string&) override {}
    void SetMaxNativeFullClick(int) override {}
    void LoadNativeCard(const std::string&) override {}
    void ShowNativeCard(const std::string&, engine::Rect) override {}
    bool IsNativeCardLoaded(const std::string&) override { return true; }
    void HideNativeCard(const std::string&) override {}

    bool isInterstitialLoaded = false;
    bool isRewardLoaded = false;
};
