#include "server/BackendServer.h"

#include "backend/protocol/Operation.h"
#include "engine/core/Log.h"

#include <httplib.h>
#include <chrono>
#include <openssl/ssl.h>
#include <sys/socket.h>

namespace refserver {
namespace {

// cpp-httplib listens with a backlog of 5, which drops connections when many players connect at once;
// a listening socket takes a deeper backlog by calling listen() again.
class HttpsServer : public httplib::SSLServer {
public:
    using httplib::SSLServer::SSLServer;
    void DeepenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

std::string RemoteConfigRoute() {
    std::string folder(ThirdInnerSdk::kRemoteConfigPath);
    folder.replace(folder.find("{ProjectName}"), 13, ThirdInnerSdk::kProjectName);
    return "/" + folder + std::string(ThirdInnerSdk::kRemoteConfigPlatform) + "/" +
           std::string(ThirdInnerSdk::kRemoteConfigFile);
}

void Send(httplib::Response& res, HttpReply reply) {
    res.status = reply.status;
    res.set_content(std::move(reply.body), reply.contentType.c_str());
}

}  // namespace

BackendServer::BackendServer(ServerConfig config, Service::Clock clock)
    : config_(std::move(config)), clock_(std::move(clock)), random_(config_.randomSeed) {}

BackendServer::~BackendServer() { Stop(); }

bool BackendServer::Open(std::string* error) {
    try {
        storage_ = std::make_unique<Storage>(config_.database, config_.threads + 1);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    service_ = std::make_unique<Service>(*storage_, config_.economy, random_, clock_, config_.logRequests);
    endpoint_ = std::make_unique<ApiEndpoint>(config_, *service_);
    if (!endpoint_->LoadRemoteConfig(error)) return false;

    std::string tlsError;
    auto server = std::make_unique<HttpsServer>([&](SSL_CTX& ctx) {
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate_chain_file(&ctx, config_.certFile.c_str()) != 1) {
            tlsError = "cannot load the certificate " + config_.certFile.string();
            return false;
        }
        if (SSL_CTX_use_PrivateKey_file(&ctx, config_.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(&ctx) != 1) {
            tlsError = "cannot load the private key " + config_.keyFile.string() + " (or it does not match)";
            return false;
        }
        return true;
    });
    if (!server->is_valid()) {
        if (error) *error = tlsError.empty() ? "cannot set up TLS" : tlsError;
        return false;
    }

    int threads = config_.threads;
    server->new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(std::size_t(config_.keepAliveMaxCount));
    server->set_keep_alive_timeout(config_.keepAliveTimeoutS);
    server->set_read_timeout(10);
    server->set_write_timeout(10);
    server->set_payload_max_length(config_.maxBodyBytes);
    server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        engine::Log::Error("a request failed with an exception");
        res.status = 500;
        res.set_content("server error\n", "text/plain");
    });

    ApiEndpoint* endpoint = endpoint_.get();
    server->Post(R"(/api/app/fc/(.+))", [endpoint](const httplib::Request& req, httplib::Response& res) {
        Send(res, endpoint->Handle(req.matches[1].str(), req.get_header_value("token"), req.body));
    });
    server->Get(RemoteConfigRoute(), [endpoint](const httplib::Request&, httplib::Response& res) {
        Send(res, endpoint->RemoteConfig());
    });

    if (config_.port == 0) {
        port_ = server->bind_to_any_port(config_.host);
        if (port_ <= 0) {
            if (error) *error = "cannot listen on " + config_.host;
            return false;
        }
    } else {
        if (!server->bind_to_port(config_.host, config_.port)) {
            if (error) *error = "cannot listen on " + config_.host + ":" + std::to_string(config_.port);
            return false;
        }
        port_ = config_.port;
    }
    server->DeepenBacklog();
    http_ = std::move(server);
    return true;
}

httplib::Server& BackendServer::Http() { return *http_; }

void BackendServer::Run() {
    if (http_) http_->listen_after_bind();
}

void BackendServer::RunInBackground() {
    if (!http_ || thread_.joinable()) return;
    listenEnded_ = false;
    thread_ = std::thread([this] {
        http_->listen_after_bind();
        listenEnded_ = true;
    });
}

void BackendServer::Stop() {
    if (!http_) return;
    if (thread_.joinable()) {
        // stop() does nothing until the loop runs: wait for it, or the join would never return.
        while (!http_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        http_->stop();
        thread_.join();
    } else {
        http_->stop();
    }
}

}  // namespace refserver
