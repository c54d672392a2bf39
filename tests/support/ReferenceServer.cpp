/*
 * Runs the backend server for the length of a test. The constructor builds the test configuration,
 * lets the caller change it, then opens the server and starts it in the background; the destructor
 * stops it.
 */
#include "support/ReferenceServer.h"

#include "support/PostgresCluster.h"

#include <stdexcept>

namespace testsupport {

refserver::ServerConfig TestConfig(const std::filesystem::path& dir) {
    refserver::ServerConfig config;
    config.host = "127.0.0.1";
    // The system picks the port when the server opens, so the number to connect to comes from
    // Port(), not from the config.
    config.port = 0;
    config.threads = 8;
    config.certFile = DevCerts() / "server.pem";
    config.keyFile = DevCerts() / "server.key";
    config.caFile = DevCerts() / "ca.pem";
    config.KEY = kKey;
    config.IV = kIv;
    refserver::Storage::Target database = TestDatabase(dir);
    config.database = database.file;
    config.postgres = database.postgres;
    config.logRequests = false;
    config.remoteConfigFile = std::filesystem::path(VANTLE_SOURCE_DIR) / "server/android_config.json";
    config.randomSeed = 20240131;
    config.economy.battle.robChance = 0.0;
    config.economy.dayUtcOffsetMinutes = 0;
    return config;
}

// Members are built in declaration order, so the folder exists before TestConfig() puts the
// database in it, and it is removed only after the server object is gone.
RunningServer::RunningServer(std::function<void(refserver::ServerConfig&)> tune) : config(TestConfig(dir.Path())) {
    if (tune) tune(config);
    server = std::make_unique<refserver::BackendServer>(config);
    std::string error;
    if (!server->Open(&error)) throw std::runtime_error("the server did not open: " + error);
    server->RunInBackground();
}

RunningServer::~RunningServer() { server->Stop(); }

}  // namespace testsupport
