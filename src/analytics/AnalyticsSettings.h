#pragma once
// The analytics services' operator settings, kept out of the code: the UMeng application key.
// Read on first use from the file named by $VANTLE_ANALYTICS_SETTINGS, else from "analytics-settings.json" in
// engine::Paths::ConfigDir() when it exists:
//   { "UMENG_APPKEY": "0123456789abcdef01234567" }     24 lower-case hexadecimal digits
// Without a valid key UMeng is not started.

#include <filesystem>
#include <string>

class AnalyticsSettings {
public:
    static constexpr const char* kSettingsEnv = "VANTLE_ANALYTICS_SETTINGS";
    static constexpr const char* kFileName = "analytics-settings.json";

    // The key, or "" when none is configured (or the configured one is not 24 lower-case hex digits).
    static std::string UMENG_APPKEY();
    // Reads `file` and makes it current; false (with `error`) when it cannot be read or the key is malformed.
    static bool Load(const std::filesystem::path& file, std::string* error);
    // Sets the key directly (tests, other platforms); a malformed key is refused (false).
    static bool SetUmengAppKey(const std::string& key);
    // Forgets what was read, so the next use reads the files again (tests).
    static void Reset();

    static bool IsValidUmengAppKey(const std::string& key);
};
