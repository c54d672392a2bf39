/*
 * Passes the game's analytics calls on to the vendor wrappers, one guarded action per wrapper.
 * Starting reaches UMeng alone and pausing reaches TalkingData alone, while resuming and exception
 * reports end here in empty bodies.
 */
#include "analytics/ThirdSDK.h"

#include "analytics/AnalyticsWrappers.h"
#include "util/GameUtil.h"

using ThirdInnerSdk::AppsflyerSDK;
using ThirdInnerSdk::ReYunSDK;
using ThirdInnerSdk::TKDataSDK;
using ThirdInnerSdk::UMengSDK;

void ThirdSDK::Init() {
    GameUtil::TryCatchAction([] { UMengSDK::inst().Init(); });
}

// The same pointer goes to all four wrappers, null included, so each must accept an event without
// a map.
void ThirdSDK::SendAnalyticsEvent(const std::string& eventName, const AnalyticsParams* dicParam) {
    // Vendor code is outside the game: a wrapper that throws must not cost the others this event.
    GameUtil::TryCatchAction([&] { AppsflyerSDK::inst().SendAnalyticsEvent(eventName, dicParam); });
    GameUtil::TryCatchAction([&] { ReYunSDK::inst().SendAnalyticsEvent(eventName, dicParam); });
    GameUtil::TryCatchAction([&] { UMengSDK::inst().SendAnalyticsEvent(eventName, dicParam); });
    GameUtil::TryCatchAction([&] { TKDataSDK::inst().SendAnalyticsEvent(eventName, dicParam); });
}

void ThirdSDK::OnPause() {
    GameUtil::TryCatchAction([] { TKDataSDK::inst().OnPause(); });
}

void ThirdSDK::OnResume() {}

void ThirdSDK::RecordException(const std::exception& /*exception*/) {}
