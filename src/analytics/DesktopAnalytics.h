#pragma once
// The desktop analytics services: what each vendor SDK would send is written as one JSON line to
// "analytics.log" in engine::Paths::DataDir() (mode 0600, one file for all, "service" naming which) and kept in
// memory for tests. Nothing leaves the machine.
//
//   {"time":1700000000000,"service":"UMeng","call":"onEvent","event":"GameStart","params":{"source":"Home"}}

#include "analytics/AnalyticsServices.h"

#include <mutex>
#include <string>
#include <vector>

namespace ThirdInnerSdk {

struct SentAnalytics {
    std::string service;  // "UMeng", "TalkingData", "ReYun"
    std::string call;     // "init", "setLogEnabled", "onEvent", "onPause", "register"
    std::string event;    // the event name (TalkingData: its id)
    std::string label;    // TalkingData only
    bool hasParams = false;
    AnalyticsTexts params;
    std::string account;  // ReYun registration
};

class DesktopAnalyticsLog {
public:
    static constexpr const char* kFileName = "analytics.log";

    static DesktopAnalyticsLog& Instance();

    // Keeps `entry` and appends its line to the file; a file that cannot be written is logged once per run.
    void Write(const SentAnalytics& entry);
    // Everything written since the last Clear, oldest first.
    std::vector<SentAnalytics> Sent() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<SentAnalytics> sent_;
    bool reportedFailure_ = false;
};

class DesktopUMengAgent : public UMengAgent {
public:
    void Init(const std::string& appKey, const std::string& channel) override;
    void SetLogEnabled(bool enabled) override;
    void OnEvent(const std::string& name) override;
    void OnEvent(const std::string& name, const AnalyticsTexts& params) override;
};

class DesktopTalkingDataAgent : public TalkingDataAgent {
public:
    void OnEvent(const std::string& eventId, const std::string& label, const AnalyticsTexts& params) override;
    void OnPause() override;
};

class DesktopReYunTracking : public ReYunTracking {
public:
    void Register(const std::string& account) override;
};

}  // namespace ThirdInnerSdk
