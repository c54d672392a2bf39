#pragma once
// The number configuration: the JSON document downloaded at launch ("android_config.json") that switches the
// backend client and tunes red-packet chances, the withdrawal ticker, battle timings and interstitial pacing.
//
//   corvan::NumberConfig::Init(documentText);            // the remote-configuration download installs it
//   double rate = corvan::VeskoConfig::inst()->defaultRate;
//
// Members the document omits keep the defaults below; members it has that a record does not know are skipped.
// The accessors hand out shared pointers, so a record read before a later Init stays valid (it is simply no
// longer the current one). Main thread only.

#include "config/JsonRecord.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace corvan {

// Red-packet chances by balance step (thresholds in whole currency units) and the withdrawal ticker.
struct VeskoConfig {
    double defaultRate = 0.25;
    std::int32_t ControlStep1Lv = 90;
    double ControlStep1Value = 0.25;
    std::int32_t ControlStep2Lv = 96;
    double ControlStep2Value = 0.25;
    std::int32_t ControlStep3Lv = 98;
    double ControlStep3Value = 0.25;
    std::int32_t ControlStep4Lv = 99;
    double ControlStep4Value = 0.25;
    bool ActiveNotice = true;
    double RedPackMinValue = 100;
    double RedPackMaxValue = 150;

    // The current configuration's record; made with the defaults (and kept there) when the document had none.
    static std::shared_ptr<VeskoConfig> inst();
};
JSON_RECORD(VeskoConfig, defaultRate, ControlStep1Lv, ControlStep1Value, ControlStep2Lv, ControlStep2Value,
            ControlStep3Lv, ControlStep3Value, ControlStep4Lv, ControlStep4Value, ActiveNotice, RedPackMinValue,
            RedPackMaxValue)

// Interstitial pacing by balance step.
struct AdConfig {
    // The interstitial kinds.
    enum class IntType : std::int32_t { CDT123 = 0, CDT45 = 1, CDT6 = 2 };

    std::int32_t ControlStep1Lv = 20;
    std::int32_t ControlStep1Value = 0;
    std::int32_t ControlStep2Lv = 25;
    std::int32_t ControlStep2Value = 0;
    std::int32_t ControlStep3Lv = 28;
    std::int32_t ControlStep3Value = 0;
    std::int32_t cdt123Level = 0;
    std::int32_t cdt45Level = 0;
    std::int32_t cdt6Level = 0;

    // The current configuration's record; made with the defaults (and kept there) when the document had none.
    static std::shared_ptr<AdConfig> inst();
};
JSON_RECORD(AdConfig, ControlStep1Lv, ControlStep1Value, ControlStep2Lv, ControlStep2Value, ControlStep3Lv,
            ControlStep3Value, cdt123Level, cdt45Level, cdt6Level)

// Battle timings.
struct BattleConfig {
    std::int32_t changeGroupTimeDt = 1200000;  // milliseconds (20 minutes)
    std::int32_t HEART_DT_MIN = 540;           // seconds
    std::int32_t HEART_DT_MAX = 660;           // seconds

    // The current configuration's record; made with the defaults (and kept there) when the document had none.
    static std::shared_ptr<BattleConfig> inst();
};
JSON_RECORD(BattleConfig, changeGroupTimeDt, HEART_DT_MIN, HEART_DT_MAX)

// The rating prompt; carried, read by nothing.
struct RateConfig {
    bool isEnable = true;
    std::int32_t APP_RATE_WEEK_PARAMT = 3;
    std::int32_t APP_RATE_UNLOCK_PARAMT = 7;

    // The current configuration's record; made with the defaults (and kept there) when the document had none.
    static std::shared_ptr<RateConfig> inst();
};
JSON_RECORD(RateConfig, isEnable, APP_RATE_WEEK_PARAMT, APP_RATE_UNLOCK_PARAMT)

// Game tuning; carried, read by nothing.
struct GameConfig {
    std::int32_t defaultColorCnt = 3;
    std::int32_t ControlStep1Lv = 50;
    std::int32_t ControlStep1Value = 4;
    std::int32_t ControlStep2Lv = 100;
    std::int32_t ControlStep2Value = 5;

    // The current configuration's record; made with the defaults (and kept there) when the document had none.
    static std::shared_ptr<GameConfig> inst();
};
JSON_RECORD(GameConfig, defaultColorCnt, ControlStep1Lv, ControlStep1Value, ControlStep2Lv, ControlStep2Value)

struct NumberConfig {
    bool isInited = false;          // the document counts as loaded only when it carries true
    float APP_RESUME_TIME_AD = 5;   // seconds in the background before an interstitial on return
    std::string blockAB;            // the backend client is on exactly when this is empty
    std::int32_t intAdTimeDt = 0;   // seconds between interstitials at low balance
    std::int32_t levelLimitFinishLevelRed = 50;  // carried, unused
    std::shared_ptr<VeskoConfig> veskoConfig;
    std::shared_ptr<AdConfig> adConfig;
    std::shared_ptr<RateConfig> rateConfig;
    std::shared_ptr<GameConfig> gameConfig;
    std::shared_ptr<BattleConfig> battleConfig;

    // The current configuration; one with every default is made when there is none yet.
    static std::shared_ptr<NumberConfig> Instance();
    // Makes `config` current (nullptr: the next Instance() makes a default one).
    static void SetInstance(std::shared_ptr<NumberConfig> config);

    // Parses `json` into a new configuration and makes it current. An empty text (or "null") gives every default.
    // Text that is not a JSON object logs the error (message, line feed, call stack), makes a default configuration current
    // and hands the error to the exception reporter. Never throws.
    static void Init(std::string_view json);

    // Where Init reports a document it could not parse (the analytics side installs it; nothing while unset).
    static void SetExceptionReporter(std::function<void(const std::exception&)> reporter);
};
JSON_RECORD(NumberConfig, isInited, APP_RESUME_TIME_AD, blockAB, intAdTimeDt, levelLimitFinishLevelRed, veskoConfig,
            adConfig, rateConfig, gameConfig, battleConfig)

}  // namespace corvan
