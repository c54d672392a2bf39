/*
 * Holds one UMeng key in process-wide state guarded by a mutex. The key arrives through a lazy
 * read on first request, an explicit load or a direct set, and each path applies the same format
 * check before storing it. A ready flag marks the state as settled, so the lazy read runs at most
 * once until a reset clears the flag.
 */
#include "analytics/AnalyticsSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "util/JsonFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

struct State {
    std::mutex mutex;
    bool ready = false;
    std::string umengAppKey;
};

State& TheState() {
    static State state;
    return state;
}

std::optional<std::string> ReadKey(const std::filesystem::path& file, std::string* error) {
    const std::optional<nlohmann::json> doc = ReadJsonObjectFile(file, error);
    if (!doc) return std::nullopt;
    auto key = doc->find("UMENG_APPKEY");
    // The type test has to come before get<std::string>, which throws on a value that is not a
    // string.
    if (key == doc->end() || !key->is_string() || !AnalyticsSettings::IsValidUmengAppKey(key->get<std::string>())) {
        if (error) *error = file.string() + ": UMENG_APPKEY must be 24 lower-case hexadecimal digits";
        return std::nullopt;
    }
    return key->get<std::string>();
}

// The env file first, then the config folder's; a broken file is logged and leaves no key.
void ReadOnFirstUse(State& state) {
    if (state.ready) return;
    // Set before the read, so a missing or malformed file is not tried again on each request.
    state.ready = true;
    std::filesystem::path file;
    // An empty variable counts as unset. A named file goes straight to ReadKey, whereas a missing
    // default file returns quietly.
    if (const char* named = std::getenv(AnalyticsSettings::kSettingsEnv); named && *named) {
        file = named;
    } else {
        std::error_code ignored;
        file = engine::Paths::ConfigDir() / AnalyticsSettings::kFileName;
        if (!std::filesystem::exists(file, ignored)) return;
    }
    std::string error;
    if (std::optional<std::string> key = ReadKey(file, &error))
        state.umengAppKey = *key;
    else
        engine::Log::Warning("analytics settings: " + error);
}

}  // namespace

bool AnalyticsSettings::IsValidUmengAppKey(const std::string& key) {
    if (key.size() != 24) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string AnalyticsSettings::UMENG_APPKEY() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    ReadOnFirstUse(state);
    return state.umengAppKey;
}

bool AnalyticsSettings::Load(const std::filesystem::path& file, std::string* error) {
    // Read before the lock is taken; a failure returns with the current key and flag untouched.
    std::optional<std::string> key = ReadKey(file, error);
    if (!key) return false;
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.ready = true;
    state.umengAppKey = *key;
    return true;
}

bool AnalyticsSettings::SetUmengAppKey(const std::string& key) {
    if (!IsValidUmengAppKey(key)) return false;
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.ready = true;
    state.umengAppKey = key;
    return true;
}

void AnalyticsSettings::Reset() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.ready = false;
    state.umengAppKey.clear();
}
