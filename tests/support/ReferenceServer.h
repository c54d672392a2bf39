#pragma once
// The reference backend server on loopback over TLS, configured for tests: any free port, a database in a
// temporary folder, certificates from DevCerts(), the test cipher texts, a fixed seed, no robberies.

#include "server/BackendServer.h"
#include "server/ServerConfig.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace testsupport {

inline constexpr const char* kKey = "VantlePuzzle14";
inline constexpr const char* kIv = "VantleVeskoIV016";

// A configuration for tests with its database in `dir` (or PostgreSQL: TestDatabase); request logs off.
refserver::ServerConfig TestConfig(const std::filesystem::path& dir);

// The whole server, serving on a thread of its own until destroyed.
class RunningServer {
public:
    explicit RunningServer(std::function<void(refserver::ServerConfig&)> tune = nullptr);
    ~RunningServer();
    int Port() const { return server->Port(); }
    // "https://127.0.0.1:<port>/"
    std::string Root() const { return "https://127.0.0.1:" + std::to_string(Port()) + "/"; }

    TempDir dir;
    refserver::ServerConfig config;
    std::unique_ptr<refserver::BackendServer> server;
};

}  // namespace testsupport
