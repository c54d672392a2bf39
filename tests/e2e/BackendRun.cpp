/*
 * Prepares a game run against the reference server and reads back what it left. The settings
 * object writes a file and exports its path, so it must outlive the run; Args supplies matching
 * options, and the heartbeat change must be made before the server reads its configuration.
 */
#include "BackendRun.h"

#include "support/ReferenceServer.h"
#include "support/TestFiles.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace e2e {

BackendSettings::BackendSettings(const std::filesystem::path& folder, const std::string& root)
    : file_(folder / "backend.json"), root_(root) {
    const nlohmann::json settings = {{"root", root},
                                     {"caFile", (testsupport::DevCerts() / "ca.pem").string()},
                                     {"KEY", testsupport::kKey},
                                     {"IV", testsupport::kIv}};
    testsupport::WriteFileText(file_, settings.dump());
    setenv("VANTLE_BACKEND_SETTINGS", file_.c_str(), 1);
}

BackendSettings::~BackendSettings() { unsetenv("VANTLE_BACKEND_SETTINGS"); }

std::vector<std::string> BackendSettings::Args() const {
    return {"--backend-root", root_, "--ca-file", (testsupport::DevCerts() / "ca.pem").string(), "--pace", "real",
            "--seed", "7"};
}

void ServeHeartbeatsEvery(refserver::ServerConfig& config, int minSeconds, int maxSeconds) {
    nlohmann::json remote = nlohmann::json::parse(testsupport::ReadFileText(config.remoteConfigFile));
    remote["battleConfig"]["HEART_DT_MIN"] = minSeconds;
    remote["battleConfig"]["HEART_DT_MAX"] = maxSeconds;
    // Redirected only after the original was read; the changed copy goes beside the database and
    // the original stays untouched.
    config.remoteConfigFile = config.database.parent_path() / "android_config.json";
    testsupport::WriteFileText(config.remoteConfigFile, remote.dump());
}

nlohmann::json StoredAccount(const GameMachine& machine) {
    const nlohmann::json prefs =
        nlohmann::json::parse(testsupport::ReadFileText(machine.Data() / "systemPrefs.json"), nullptr, false);
    // Checked first because indexing a const object needs an existing key.
    if (!prefs.is_object() || !prefs.contains("string") || !prefs["string"].contains("KEY_VESKOUSERINFO")) return nullptr;
    // The record is JSON text stored inside a JSON string, hence the second parse.
    const nlohmann::json account =
        nlohmann::json::parse(prefs["string"]["KEY_VESKOUSERINFO"].get<std::string>(), nullptr, false);
    return account.is_discarded() ? nlohmann::json() : account;
}

// Expects zero or more: 1230 gives 12.30元, and 7 gives 0.07元 through the padding.
std::string YuanText(int cash) {
    return std::to_string(cash / 100) + "." + (cash % 100 < 10 ? "0" : "") + std::to_string(cash % 100) + "元";
}

}  // namespace e2e
