#pragma once
// The ad settings file: the ad platform's application id, key and unit ids, and the simulated network of the
// desktop companion layer. Named by $VANTLE_AD_SETTINGS, beside the backend settings; a sample with development
// values is app/ads.sample.json.
//
//   {"appId": "14 hex digits", "appKey": "32 hex digits",
//    "units": {"interstitial": "...", "reward": "...", "banner": "...", "splash": "..."},
//    "network": {"fillRate": 1.0, "latencyMin": 0.2, "latencyMax": 0.6, "videoSeconds": 5,
//                "failures": ["no fill", "network timeout"]}}

#include "ads/desktop/SimulatedAdNetwork.h"

#include <filesystem>
#include <string>

struct AdSettings {
    static constexpr const char* kSettingsEnv = "VANTLE_AD_SETTINGS";

    // Reads `file` into ADDefine and `network`. A missing, unreadable or broken file (or member) is logged
    // in one line and its part keeps the defaults: units named after their role, the network's defaults.
    // Answers whether the whole file was used.
    static bool Apply(const std::filesystem::path& file, SimulatedAdNetworkSettings& network);
    // The same from a JSON text (`origin` names it in the log).
    static bool ApplyText(const std::string& text, const std::string& origin, SimulatedAdNetworkSettings& network);
    // Role-named units for runs without a settings file; the simulated network serves any id.
    static void ApplyDefaults();
};
