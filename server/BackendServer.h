#pragma once
// The reference backend over HTTPS: storage, rules, the protocol edge and the connection layer (HttpServer).
// Open() binds; Run() serves until Stop(). Routes: POST /api/app/fc/<operation path> and
// GET /admin/main/VantlePuzzle/android/android_config.json.

#include "server/ApiEndpoint.h"
#include "server/HttpServer.h"
#include "server/Random.h"
#include "server/ServerConfig.h"
#include "server/Service.h"
#include "server/Storage.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace refserver {

class BackendServer {
public:
    explicit BackendServer(ServerConfig config, Service::Clock clock = Service::SystemClock);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Opens the database (its folder and files private to this user), loads the certificate, key and remote
    // configuration, warns about secret files others can read, and binds the listen address.
    // false with `error` saying what is wrong.
    bool Open(std::string* error);
    // The bound port (the chosen one when the configuration asked for 0).
    int Port() const { return port_; }

    // Serves on this thread until Stop().
    void Run();
    // Serves on a thread of its own; Stop() ends and joins it.
    void RunInBackground();
    void Stop();

    // An extra POST route (benchmarks), added after Open() and before Run(); `handle` gets the body. One
    // `fromMemory` is answered on the I/O thread, so it must be quick and never block.
    void AddPostRoute(const std::string& path, std::function<HttpReply(const HttpRequest&)> handle,
                      bool fromMemory = false);

    Storage& GetStorage() { return *storage_; }
    ApiEndpoint& Endpoint() { return *endpoint_; }
    const ServerConfig& Config() const { return config_; }
    // Connections open now.
    int OpenConnections() const { return http_ ? http_->OpenConnections() : 0; }

private:
    void Route(const HttpRequest& request, HttpServer::Respond respond);
    // What is answered from memory (the remote configuration, unknown paths); nothing for the rest.
    std::optional<HttpReply> QuickRoute(const HttpRequest& request) const;

    struct ExtraRoute {
        std::function<HttpReply(const HttpRequest&)> handle;
        bool fromMemory = false;
    };

    ServerConfig config_;
    Service::Clock clock_;
    Random random_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<ApiEndpoint> endpoint_;
    std::map<std::string, ExtraRoute> extraRoutes_;
    std::unique_ptr<HttpServer> http_;
    std::thread thread_;
    int port_ = 0;
};

// The connection layer's limits as the configuration sets them.
HttpLimits LimitsOf(const ServerConfig& config);

}  // namespace refserver
