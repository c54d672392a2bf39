/*
 * Plays the companion layer's part without it, by calling the bridge object's callbacks directly,
 * before the load or show call returns. Loading sets a ready flag and showing clears it; the flags
 * are shared by all keys. Without a bridge object the flags still change but nobody is told.
 */
#include "ads/DefaultWrapper.h"

#include "ads/MopubWrapper.h"
#include "util/GameUtil.h"

namespace {
std::string Unit(const std::string& key) { return GameUtil::ConvertKeyValue2Json({"unitId", key}); }
MopubWrapper* Bridge() { return MopubWrapper::GetSingleton(); }
}  // namespace

void DefaultWrapper::LoadInterstitial(const std::string& key) {
    // An interstitial load also marks the rewarded video ready, though only the interstitial
    // callback is sent.
    isInterstitialLoaded = true;
    isRewardLoaded = true;
    if (MopubWrapper* bridge = Bridge()) bridge->OnInterstitialLoad(Unit(key));
}

void DefaultWrapper::LoadRewardVideo(const std::string& key) {
    isRewardLoaded = true;
    if (MopubWrapper* bridge = Bridge()) bridge->OnRewardAdLoad(Unit(key));
}

void DefaultWrapper::ShowInterstitial(const std::string& key) {
    if (MopubWrapper* bridge = Bridge()) {
        // Impression comes before close, the order in which a displayed ad would report them.
        bridge->OnInterstitialImpression(Unit(key));
        bridge->OnInterstitialClose(Unit(key));
    }
    isInterstitialLoaded = false;
}

void DefaultWrapper::ShowRewardVideo(const std::string& key) {
    if (MopubWrapper* bridge = Bridge())
        bridge->OnRewardAdClose(GameUtil::ConvertKeyValue2Json({"unitId", key, "isRewarded", "true"}));
    isRewardLoaded = false;
}
