#pragma once
// The ad unit table shared by advertising and analytics. The application id, key and unit ids belong to the ad
// platform's console: they come from the ad settings file (ads/AdSettings), never from code. Until it is read
// they are empty; the three native units and the full-screen layout are fixed names the companion layer maps.
// Main thread only once the game runs (the settings are read before the launch scene opens).

#include <string>
#include <string_view>

struct ADDefine {
    static inline std::string AD_APPID;
    static inline std::string AD_APPKEY;
    static inline std::string AD_UNIT_INT_NORMAL;
    static inline std::string AD_UNIT_INT_RESUME;  // always the same id as AD_UNIT_INT_NORMAL
    static inline std::string AD_UNIT_REWARD;
    static inline std::string AD_UNIT_BANNER;
    static inline std::string AD_UNIT_SPLASH;
    static inline const std::string AD_UNIT_NATIVE_CARD = "AD_UNIT_NATIVE_CARD";
    static inline const std::string AD_UNIT_NATIVE_BANNER = "AD_UNIT_NATIVE_BANNER";
    static inline const std::string AD_UNIT_NATIVE_FULL = "AD_UNIT_NATIVE_FULL";
    static inline const std::string FULL_LAYOUT_TYPE = "type1";

    // The platform's values in one go (the resume interstitial takes the normal one's id).
    static void SetUnits(std::string appId, std::string appKey, std::string interstitial, std::string reward,
                         std::string banner, std::string splash) {
        AD_APPID = std::move(appId);
        AD_APPKEY = std::move(appKey);
        AD_UNIT_INT_NORMAL = std::move(interstitial);
        AD_UNIT_INT_RESUME = AD_UNIT_INT_NORMAL;
        AD_UNIT_REWARD = std::move(reward);
        AD_UNIT_BANNER = std::move(banner);
        AD_UNIT_SPLASH = std::move(splash);
    }

    // The short type name of a unit, first match wins ("INT_NORMAL", "REWARD", ..., "NONE" for anything else).
    static std::string GetAdType(std::string_view unitId) {
        if (unitId == AD_UNIT_INT_NORMAL) return "INT_NORMAL";
        if (unitId == AD_UNIT_REWARD) return "REWARD";
        if (unitId == AD_UNIT_NATIVE_BANNER) return "NATIVE_BANNER";
        if (unitId == AD_UNIT_NATIVE_CARD) return "NATIVE_BIGCARD";
        if (unitId == AD_UNIT_SPLASH) return "SPLASH";
        if (unitId == AD_UNIT_BANNER) return "BANNER";
        return "NONE";
    }
};
