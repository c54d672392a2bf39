#pragma once
// The ad unit table, as far as analytics needs it today: the unit ids and their short type names.
// The ad subsystem completes this table (application id and key, the full-screen layout). The unit ids are the
// ad platform's; these are the units of the desktop stand-in network.

#include <string>
#include <string_view>

struct ADDefine {
    static inline const std::string AD_UNIT_INT_NORMAL = "3f2a9c71d04b5e";
    static inline const std::string AD_UNIT_INT_RESUME = AD_UNIT_INT_NORMAL;
    static inline const std::string AD_UNIT_REWARD = "8c61e0b7a9d243";
    static inline const std::string AD_UNIT_BANNER = "b07d4e19c6a85f";
    static inline const std::string AD_UNIT_SPLASH = "5e9b2d80f1c7a6";
    static inline const std::string AD_UNIT_NATIVE_CARD = "AD_UNIT_NATIVE_CARD";
    static inline const std::string AD_UNIT_NATIVE_BANNER = "AD_UNIT_NATIVE_BANNER";
    static inline const std::string AD_UNIT_NATIVE_FULL = "AD_UNIT_NATIVE_FULL";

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
