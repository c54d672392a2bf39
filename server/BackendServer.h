#pragma once
// The reference backend over HTTPS: storage, rules, the protocol edge and cpp-httplib's TLS server.
// Open() binds; Run() serves until Stop(). Routes: POST /api/app/fc/<operation path> and
// GET /admin/main/VantlePuzzle/android/android_config.json.

#include "server/ApiEndpoint.h"
#include "server/Random.h"
#include "server/ServerConfig.h"
#include "server/Service.h"
#include "server/Storage.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace refserver {

class BackendServer {
public:
    explicit BackendServer(ServerConfig config, Service::Clock clock = Service::SystemClock);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Opens the database, loads the certificate, key and remote configuration, and binds the listen address.
    // false with `error` saying what is wrong.
    bool Open(std::string* error);
    // The bound port (the chosen one when the configuration asked for 0).
    int Port() const { return port_; }

    // Serves on this thread until Stop().
    void Run();
    // Serves on a thread of its own; Stop() ends and joins it.
    void RunInBackground();
    void Stop();

    // The HTTP server, for extra routes (benchmarks) added after Open() and before Run().
    httplib::Server& Http();
    Storage& GetStorage() { return *storage_; }
    ApiEndpoint& Endpoint() { return *endpoint_; }
    const ServerConfig& Config() const { return config_; }

private:
    ServerConfig config_;
    Service::Clock clock_;
    Random random_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<ApiEndpoint> endpoint_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    int port_ = 0;
};

}  // namespace refserver
