/*
 * Collects event parameters into a map, turns the values into text and passes the event to
 * ThirdSDK. The list form pairs up its strings in the shared scratch map and then goes through the
 * map form, which sends a copy of its own.
 */
#include "analytics/AnalyticsTool.h"

#include "analytics/ThirdSDK.h"
#include "engine/core/Log.h"

void AnalyticsTool::EventBuild(const std::string& eventType, const std::vector<std::string>& eventParams) {
    if (eventParams.size() % 2 != 0) return;
    // This empties the shared map, so entries a caller had prepared there are lost.
    AnalyticsParams& dic = GetTempDic();
    for (std::size_t i = 0; i < eventParams.size(); i += 2) {
        if (dic.count(eventParams[i]))
            engine::Log::Error("AnalyticsTool EventBuild " + eventType + ": the key '" + eventParams[i] +
                               "' is given twice");
        dic[eventParams[i]] = eventParams[i + 1];
    }
    EventBuild(eventType, &dic);
}

void AnalyticsTool::EventBuild(const std::string& eventType, const AnalyticsParams* eventParameter) {
    AnalyticsParams copy;
    for (const auto& [key, text] : analytics_text::Texts(eventParameter)) copy[key] = text;
    ThirdSDK::inst().SendAnalyticsEvent(eventType, &copy);
}

void AnalyticsTool::EventBuild(const std::string& eventType) { ThirdSDK::inst().SendAnalyticsEvent(eventType, nullptr); }

AnalyticsParams& AnalyticsTool::GetTempDic() {
    tempDictionary.clear();
    return tempDictionary;
}
