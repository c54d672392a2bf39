#pragma once
// The one way game code reports an analytics event: a name and parameters, every value turned into text,
// handed to the hub (ThirdSDK). Main thread only.
//
//   AnalyticsTool::inst().EventBuild("GameStart", {"source", "Home"});
//   AnalyticsParams& dic = AnalyticsTool::inst().GetTempDic();
//   dic["score"] = 1200;
//   AnalyticsTool::inst().EventBuild("GameFinish", &dic);

#include "analytics/AnalyticsText.h"
#include "util/Singleton.h"

#include <string>
#include <vector>

class AnalyticsTool : public Singleton<AnalyticsTool> {
public:
    static AnalyticsTool& inst() { return Instance(); }

    // `eventParams` is key, value, key, value ...; an odd count drops the event without a word. A key given
    // twice is the caller's mistake: logged as an error, the later value is sent.
    void EventBuild(const std::string& eventType, const std::vector<std::string>& eventParams);
    // Sends a copy of `eventParameter` with every value as text; null sends an empty map.
    void EventBuild(const std::string& eventType, const AnalyticsParams* eventParameter);
    // An event without a map.
    void EventBuild(const std::string& eventType);

    // The shared scratch map, cleared. Fill it and send it before anyone else asks for it.
    AnalyticsParams& GetTempDic();

    AnalyticsParams tempDictionary;
};
