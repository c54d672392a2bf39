#pragma once
// What the bridge object asks of an ad implementation: the companion layer over the Java bridge
// (AndroidWrapper) or the offline substitute (DefaultWrapper). Keys are unit ids or native unit names;
// rectangles are screen pixels with the origin top-left.

#include "engine/core/Math.h"

#include <string>

class IMopubWrapper {
public:
    virtual ~IMopubWrapper() = default;
    virtual void Init(const std::string& key) = 0;
    virtual void LoadInterstitial(const std::string& key) = 0;
    virtual void ShowInterstitial(const std::string& key) = 0;
    virtual bool IsInterstitialLoaded(const std::string& key) = 0;
    virtual void LoadRewardVideo(const std::string& key) = 0;
    virtual void ShowRewardVideo(const std::string& key) = 0;
    virtual bool IsRewardVideoLoaded(const std::string& key) = 0;
    virtual void LoadNativeBanner(const std::string& key) = 0;
    virtual void ShowNativeBanner(const std::string& key, engine::Rect rect) = 0;
    virtual bool IsNativeBannerLoaded(const std::string& key) = 0;
    virtual void HideNativeBanner(const std::string& key) = 0;
    virtual void LoadBanner(const std::string& key) = 0;
    virtual void ShowBanner(const std::string& key, engine::Rect rect) = 0;
    virtual bool IsBannerLoaded(const std::string& key) = 0;
    virtual void HideBanner(const std::string& key) = 0;
    virtual void LoadNativeFull(const std::string& key) = 0;
    virtual void ShowNativeFull(const std::string& key) = 0;
    virtual bool IsNativeFullLoaded(const std::string& key) = 0;
    virtual void HideNativeFull(const std::string& key) = 0;
    virtual void SetMaxNativeFullClick(int value) = 0;
    virtual void LoadNativeCard(const std::string& key) = 0;
    virtual void ShowNativeCard(const std::string& key, engine::Rect rect) = 0;
    virtual bool IsNativeCardLoaded(const std::string& key) = 0;
    virtual void HideNativeCard(const std::string& key) = 0;
};
