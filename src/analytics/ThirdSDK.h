#pragma once
// The analytics hub: starts the services at launch and fans every event out to the four wrappers, in order:
// AppsFlyer, ReYun, UMeng, TalkingData. Each wrapper is called guarded, so one that fails is logged and the
// others still get the event; nothing reaches the caller. Main thread only.

#include "analytics/AnalyticsText.h"
#include "util/Singleton.h"

#include <exception>
#include <string>

class ThirdSDK : public Singleton<ThirdSDK> {
public:
    static ThirdSDK& inst() { return Instance(); }

    // Starts UMeng (the others need no start). Once, at launch, before the first event.
    void Init();
    // `dicParam` may be null: an event without a map.
    void SendAnalyticsEvent(const std::string& eventName, const AnalyticsParams* dicParam);
    // The application went to the background: ends the TalkingData session.
    void OnPause();
    // The application came back: nothing to do.
    void OnResume();
    // Nothing is recorded; the caller has already logged it.
    void RecordException(const std::exception& exception);
};
