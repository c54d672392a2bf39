#pragma once
// The four analytics wrappers: each adapts an event to its vendor SDK (AnalyticsServices.h).
//   AppsflyerSDK  logs only
//   ReYunSDK      registers the player at the fifth red packet ("RedRecieveFive"); nothing else is forwarded
//   UMengSDK      texts of 256 UTF-16 units or more cut to 200; ad events named with their unit's type
//   TKDataSDK     every event with id = label = name; ad events named with TalkingData's unit types
// `params` may be null (an event without a map).

#include "analytics/AnalyticsText.h"
#include "util/Singleton.h"

#include <string>

namespace ThirdInnerSdk {

class UMengSDK : public Singleton<UMengSDK> {
public:
    static constexpr const char* kChannel = "guoneibao";
    static constexpr std::size_t kCutFrom = 256;  // texts this long (UTF-16 units) or longer ...
    static constexpr std::size_t kCutTo = 200;    // ... keep their first 200 units

    static UMengSDK& inst() { return Instance(); }
    // Starts UMeng with the operator's key (AnalyticsSettings) and the channel, with logging on.
    void Init();
    void SendAnalyticsEvent(const std::string& name, const AnalyticsParams* params);
};

class TKDataSDK : public Singleton<TKDataSDK> {
public:
    static TKDataSDK& inst() { return Instance(); }
    void SendAnalyticsEvent(const std::string& name, const AnalyticsParams* params);
    // Stops the TalkingData session; nothing starts it again.
    void OnPause();
    // TalkingData's name of an ad unit's type ("INT_NORMAL", "REWARD", "NATIVE_BANNER", "NATIVE_BIGCARD", "NONE").
    static std::string GetAdType(const std::string& unitId);
};

class ReYunSDK : public Singleton<ReYunSDK> {
public:
    static constexpr const char* kRegisterEvent = "RedRecieveFive";

    static ReYunSDK& inst() { return Instance(); }
    void SendAnalyticsEvent(const std::string& name, const AnalyticsParams* params);
};

class AppsflyerSDK : public Singleton<AppsflyerSDK> {
public:
    static AppsflyerSDK& inst() { return Instance(); }
    void SendAnalyticsEvent(const std::string& name, const AnalyticsParams* params);
};

}  // namespace ThirdInnerSdk
