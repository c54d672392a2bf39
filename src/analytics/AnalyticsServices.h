#pragma once
// The vendor SDK calls the analytics wrappers make. The desktop build answers them with DesktopAnalytics.h;
// another platform replaces them with SetAnalyticsServices before the analytics hub starts.

#include "analytics/AnalyticsText.h"

#include <memory>
#include <string>

namespace ThirdInnerSdk {

class UMengAgent {
public:
    virtual ~UMengAgent() = default;
    virtual void Init(const std::string& appKey, const std::string& channel) = 0;
    virtual void SetLogEnabled(bool enabled) = 0;
    virtual void OnEvent(const std::string& name) = 0;
    virtual void OnEvent(const std::string& name, const AnalyticsTexts& params) = 0;
};

class TalkingDataAgent {
public:
    virtual ~TalkingDataAgent() = default;
    virtual void OnEvent(const std::string& eventId, const std::string& label, const AnalyticsTexts& params) = 0;
    // Ends the session.
    virtual void OnPause() = 0;
};

class ReYunTracking {
public:
    virtual ~ReYunTracking() = default;
    virtual void Register(const std::string& account) = 0;
};

struct AnalyticsServices {
    std::shared_ptr<UMengAgent> umeng;
    std::shared_ptr<TalkingDataAgent> talkingData;
    std::shared_ptr<ReYunTracking> reYun;
};

// The services in use (the desktop ones unless replaced). Main thread only.
const AnalyticsServices& GetAnalyticsServices();
// Replaces the services; a member left empty keeps the desktop one.
void SetAnalyticsServices(AnalyticsServices services);

}  // namespace ThirdInnerSdk
