/*
 * Builds the server from its configuration and decides which part answers a request. Open creates
 * storage, service, endpoint and HTTP server in that order, as each is built on the ones before.
 * Requests that can be answered from memory end in QuickRoute; the rest go through Route to the
 * endpoint or to an added route. Run serves on the caller's thread and RunInBackground on its own,
 * and Stop ends either.
 */
#include "server/BackendServer.h"

#include "backend/protocol/Operation.h"
#include "engine/core/Log.h"
#include "server/PrivateFiles.h"

#include <string_view>

namespace refserver {
namespace {

constexpr std::string_view kApiPrefix = "/api/app/fc/";

// The 13 is the length of "{ProjectName}". The placeholder must be present in the path, because
// replace throws when find returns npos.
std::string RemoteConfigRoute() {
    std::string folder(ThirdInnerSdk::kRemoteConfigPath);
    folder.replace(folder.find("{ProjectName}"), 13, ThirdInnerSdk::kProjectName);
    return "/" + folder + std::string(ThirdInnerSdk::kRemoteConfigPlatform) + "/" +
           std::string(ThirdInnerSdk::kRemoteConfigFile);
}

}  // namespace

HttpLimits LimitsOf(const ServerConfig& config) {
    HttpLimits limits;
    limits.handshake = std::chrono::seconds(config.handshakeTimeoutS);
    limits.head = std::chrono::seconds(config.headTimeoutS);
    limits.body = std::chrono::seconds(config.bodyTimeoutS);
    limits.idle = std::chrono::seconds(config.keepAliveTimeoutS);
    limits.maxBodyBytes = config.maxBodyBytes;
    limits.keepAliveMaxCount = config.keepAliveMaxCount;
    limits.maxConnections = config.maxConnections;
    limits.maxConnectionsPerAddress = config.maxConnectionsPerAddress;
    limits.workerThreads = config.threads;
    return limits;
}

// Members are initialised in the order of their declaration, so config_ has to be declared before
// random_, which takes its seed from it.
BackendServer::BackendServer(ServerConfig config, Service::Clock clock)
    : config_(std::move(config)), clock_(std::move(clock)), random_(config_.randomSeed) {}

// The background thread has to be joined before the members it uses go away; destroying a joinable
// std::thread would also end the program.
BackendServer::~BackendServer() { Stop(); }

bool BackendServer::Open(std::string* error) {
    // The configuration holds the cipher KEY, the key file the TLS key: others reading them is worth a warning.
    for (const auto& [file, what] : {std::pair{config_.configFile, "configuration"}, std::pair{config_.keyFile, "key"}}) {
        if (std::optional<std::string> warning = ReadableByOthers(file, what)) engine::Log::Warning(*warning);
    }
    try {
        // Without a configured number there is one connection more than worker threads: 8 threads
        // get 9.
        int connections = config_.databaseConnections > 0 ? config_.databaseConnections : config_.threads + 1;
        storage_ = std::make_unique<Storage>(Storage::Target{config_.database, config_.postgres}, connections);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    service_ = std::make_unique<Service>(*storage_, config_.economy, random_, clock_, config_.logRequests);
    endpoint_ = std::make_unique<ApiEndpoint>(config_, *service_);
    if (!endpoint_->LoadRemoteConfig(error)) return false;

    // The server is kept in a local until its port is open. After a failed Open on a new object
    // http_ stays null, so Run, RunInBackground and Stop do nothing.
    auto http = std::make_unique<HttpServer>(
        LimitsOf(config_),
        HttpServer::DeferredHandler(
            [this](const HttpRequest& request, HttpServer::Respond respond) { Route(request, std::move(respond)); }),
        [this](const HttpRequest& request) { return QuickRoute(request); });
    if (!http->Open(config_.host, config_.port, config_.certFile, config_.keyFile, error)) return false;
    port_ = http->Port();
    http_ = std::move(http);
    return true;
}

// What QuickRoute leaves: the protocol's operations (answered once what they show is durable, holding no
// worker meanwhile) and the extra routes that are not from memory.
void BackendServer::Route(const HttpRequest& request, HttpServer::Respond respond) {
    // Asking QuickRoute again makes Route complete on its own. It also settles the rest: a request
    // that passes is a POST either to the protocol prefix or to a registered route.
    if (std::optional<HttpReply> quick = QuickRoute(request)) return respond(std::move(*quick));
    std::string_view path = request.path;
    if (path.substr(0, kApiPrefix.size()) == kApiPrefix) {
        return endpoint_->Handle(path.substr(kApiPrefix.size()), request.token, request.body, request.peer,
                                 std::move(respond));
    }
    // The lookup with at() finds its entry, since QuickRoute returned nullopt for this path only
    // after finding it in extraRoutes_.
    respond(extraRoutes_.at(request.path).handle(request));
}

// An empty optional means that the request needs Route; everything else is answered here, unknown
// paths and other methods with an empty 404.
std::optional<HttpReply> BackendServer::QuickRoute(const HttpRequest& request) const {
    static const std::string remoteConfig = RemoteConfigRoute();
    std::string_view path = request.path;
    if (request.method == "POST") {
        // The bare prefix names no operation and does not count as one. Paths below it are taken
        // before extraRoutes_ is searched, so a route added there would not be reached.
        if (path.substr(0, kApiPrefix.size()) == kApiPrefix && path.size() > kApiPrefix.size()) return std::nullopt;
        auto extra = extraRoutes_.find(request.path);
        if (extra != extraRoutes_.end()) {
            if (!extra->second.fromMemory) return std::nullopt;
            return extra->second.handle(request);
        }
    } else if (request.method == "GET" && path == remoteConfig) {
        return endpoint_->RemoteConfig();
    }
    return HttpReply{404, "", ""};
}

// Adding a path twice replaces the earlier handler. The map has no lock and is read while requests
// are served, so routes must be added before the server runs.
void BackendServer::AddPostRoute(const std::string& path, std::function<HttpReply(const HttpRequest&)> handle,
                                 bool fromMemory) {
    extraRoutes_[path] = ExtraRoute{std::move(handle), fromMemory};
}

void BackendServer::Run() {
    if (http_) http_->Run();
}

// A second call does nothing while the first thread has not been joined; assigning over a joinable
// std::thread would end the program.
void BackendServer::RunInBackground() {
    if (!http_ || thread_.joinable()) return;
    thread_ = std::thread([this] { http_->Run(); });
}

// The server must be told to stop first, or join would wait for a Run that does not return. After
// the join the thread is no longer joinable, so the destructor can call this again.
void BackendServer::Stop() {
    if (http_) http_->Stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace refserver
