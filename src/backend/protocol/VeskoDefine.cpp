/*
 * Holds the process-wide backend settings and builds request URLs from them. The settings sit
 * behind one mutex and are filled by Set, by Load, or by the first Settings() call, which tries
 * the file named in the environment. The accessors and the URL builders work on copies from
 * Settings(), so no caller holds a reference into the shared state.
 */
#include "backend/protocol/VeskoDefine.h"
#include "util/JsonFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>

namespace ThirdInnerSdk {
namespace {

struct State {
    std::mutex mutex;
    bool ready = false;
    VeskoSettings settings;
};

// A function-local static is built on first call, under the language's own thread-safe
// initialisation, so it also works during other static initialisers.
State& TheState() {
    static State state;
    return state;
}

// Reads $VANTLE_BACKEND_SETTINGS on first use; a broken file leaves the client without a backend.
VeskoSettings& Current(State& state) {
    if (!state.ready) {
        // Set before the read, so a missing or broken file is tried only once; after that only
        // Load or Set can bring in settings. The caller must hold the mutex.
        state.ready = true;
        if (const char* path = std::getenv(VeskoDefine::kSettingsEnv); path && *path) {
            std::string error;
            if (auto read = VeskoDefine::ReadSettingsFile(path, &error)) state.settings = std::move(*read);
        }
    }
    return state.settings;
}

// An absent or null member counts as success and leaves `out` alone; false means only a value that
// is not a text.
bool ReadString(const nlohmann::json& doc, const char* name, std::string& out, std::string* error) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return true;
    if (!it->is_string()) {
        if (error) *error = std::string("member '") + name + "' must be a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

VeskoSettings::VeskoSettings() {
    for (OPERATION op : kAllOperations) mURLs[op] = std::string(OperationPath(op));
}

std::optional<VeskoSettings> VeskoDefine::ReadSettingsFile(const std::filesystem::path& file, std::string* error) {
    const std::optional<nlohmann::json> read = ReadJsonObjectFile(file, error);
    if (!read) return std::nullopt;
    const nlohmann::json& doc = *read;
    VeskoSettings settings;
    // The chain stops at the first failure, so `error` describes the first bad member.
    if (!ReadString(doc, "root", settings.root, error) || !ReadString(doc, "caFile", settings.caFile, error) ||
        !ReadString(doc, "KEY", settings.KEY, error) || !ReadString(doc, "IV", settings.IV, error)) {
        return std::nullopt;
    }
    if (auto urls = doc.find("urls"); urls != doc.end() && !urls->is_null()) {
        if (!urls->is_object()) {
            if (error) *error = "member 'urls' must be an object";
            return std::nullopt;
        }
        // Stricter than the top level: an unknown name here fails the whole file instead of being
        // skipped.
        for (const auto& [name, path] : urls->items()) {
            std::optional<OPERATION> op = OperationFromName(name);
            if (!op || !path.is_string()) {
                if (error) *error = "urls: '" + name + "' is not an operation with a text path";
                return std::nullopt;
            }
            settings.mURLs[*op] = path.get<std::string>();
        }
    }
    // size() counts UTF-8 bytes, not characters, so a 16-character IV with one two-byte letter has
    // 17 and is refused. A file without KEY or IV fails here too.
    if (settings.KEY.empty() || settings.IV.size() != 16) {
        if (error) *error = "KEY must not be empty and IV must be 16 bytes";
        return std::nullopt;
    }
    // An empty root stays empty, because URL() takes that as having no backend.
    if (!settings.root.empty() && settings.root.back() != '/') settings.root += '/';
    // "certs/ca.pem" in /etc/app/settings.json becomes /etc/app/certs/ca.pem, whatever the working
    // directory is.
    if (!settings.caFile.empty() && std::filesystem::path(settings.caFile).is_relative()) {
        settings.caFile = (file.parent_path() / settings.caFile).lexically_normal().string();
    }
    return settings;
}

bool VeskoDefine::Load(const std::filesystem::path& file, std::string* error) {
    std::optional<VeskoSettings> read = ReadSettingsFile(file, error);
    if (!read) return false;
    Set(std::move(*read));
    return true;
}

void VeskoDefine::Set(VeskoSettings settings) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Keeps a later first use from replacing these settings with the environment's file.
    state.ready = true;
    state.settings = std::move(settings);
}

VeskoSettings VeskoDefine::Settings() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return Current(state);
}

// Each accessor takes its own snapshot, and a Set may fall between two calls. Code that needs a
// matching KEY and IV should call Settings() once.
std::map<OPERATION, std::string> VeskoDefine::mURLs() { return Settings().mURLs; }
std::string VeskoDefine::KEY() { return Settings().KEY; }
std::string VeskoDefine::IV() { return Settings().IV; }
std::string VeskoDefine::Root() { return Settings().root; }
std::string VeskoDefine::CaFile() { return Settings().caFile; }

std::string VeskoDefine::URL(OPERATION op) {
    // One snapshot keeps the root and the path from the same settings. "award/wheel" gives the
    // root followed by api/app/fc/award/wheel.
    VeskoSettings settings = Settings();
    if (settings.root.empty()) return {};
    auto it = settings.mURLs.find(op);
    if (it == settings.mURLs.end()) return {};
    return settings.root + std::string(kApiPath) + it->second;
}

std::string VeskoDefine::RemoteConfigUrl() {
    std::string root = Root();
    if (root.empty()) return {};
    return root + std::string(kRemoteConfigPath);
}

}  // namespace ThirdInnerSdk
