#pragma once
// What a game run against the test's reference server needs: the backend settings file it reads (the test CA and
// cipher texts, handed over in the environment while the object lives) and the options that point it at the server;
// the remote configuration's heartbeat interval; the account record a run stored; cash as the game shows it.
#include "GameProcess.h"
#include "server/ServerConfig.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

class BackendSettings {
public:
    BackendSettings(const std::filesystem::path& folder, const std::string& root);
    ~BackendSettings();
    BackendSettings(const BackendSettings&) = delete;
    BackendSettings& operator=(const BackendSettings&) = delete;

    // --backend-root, the test CA, real pace (network time-outs and game time agree) and seed 7.
    std::vector<std::string> Args() const;

private:
    std::filesystem::path file_;
    std::string root_;
};

// Serves a remote configuration whose battle heartbeat comes every `minSeconds` to `maxSeconds`.
void ServeHeartbeatsEvery(refserver::ServerConfig& config, int minSeconds, int maxSeconds);

// The player's account record the run stored ("KEY_VESKOUSERINFO" of the system store), or null.
nlohmann::json StoredAccount(const GameMachine& machine);

// An amount in hundredths as the game shows it: 105 → "1.05元".
std::string YuanText(int cash);

}  // namespace e2e
