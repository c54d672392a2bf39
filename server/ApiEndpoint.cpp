/*
 * Turns enciphered request bodies into service calls and the results into enciphered replies.
 * Handle deciphers the body, runs the operation, builds the reply and leaves it with the service,
 * which calls back when it may be sent. The remote configuration takes a separate path: it is
 * loaded and prepared once, then copied out for each request.
 */
#include "server/ApiEndpoint.h"

#include "backend/protocol/AesUtil.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <future>
#include <sstream>

namespace refserver {

// Both references are kept, so the configuration and the service must outlive this object.
ApiEndpoint::ApiEndpoint(const ServerConfig& config, Service& service) : config_(config), service_(service) {}

// Call it before serving starts: RemoteConfig reads the stored reply without a lock. A file that
// is unreadable or not JSON leaves the earlier reply in place, while a failure to encipher comes
// after it has been reset.
bool ApiEndpoint::LoadRemoteConfig(std::string* error) {
    std::ifstream in(config_.remoteConfigFile, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the remote configuration " + config_.remoteConfigFile.string();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!nlohmann::json::accept(text.str())) {
        if (error) *error = "the remote configuration " + config_.remoteConfigFile.string() + " is not JSON";
        return false;
    }
    remoteConfig_ = HttpReply{};
    if (config_.encipherRemoteConfig) {
        std::optional<std::string> enciphered = ThirdInnerSdk::AesUtil::encryptWithAES(config_.KEY, config_.IV, text.str());
        if (!enciphered) {
            if (error) *error = "cannot encipher the remote configuration";
            return false;
        }
        remoteConfig_.body = std::move(*enciphered);
    } else {
        remoteConfig_.body = text.str();
        remoteConfig_.contentType = "application/json; charset=utf-8";
    }
    return true;
}

// Holds the calling thread until the deferred form has called `send`, which may happen on another
// thread.
HttpReply ApiEndpoint::Handle(std::string_view path, std::string_view token, std::string_view body,
                              std::string_view peer) {
    std::promise<HttpReply> answered;
    std::future<HttpReply> answer = answered.get_future();
    Handle(path, token, body, peer, [&answered](HttpReply reply) { answered.set_value(std::move(reply)); });
    return answer.get();
}

void ApiEndpoint::Handle(std::string_view path, std::string_view token, std::string_view body, std::string_view peer,
                         std::function<void(HttpReply)> send) {
    std::optional<std::string> plain = ThirdInnerSdk::AesUtil::decryptWithAES(config_.KEY, config_.IV, body);
    if (!plain) {
        // The path comes from the client, so only its first 64 characters are logged, and nothing
        // of the body is.
        engine::Log::Warning("request to " + std::string(path.substr(0, 64)) + ": the body does not decipher");
        return send(HttpReply{400, "bad request: the body is not enciphered for this server\n"});
    }
    Service::Outcome outcome = service_.Run(path, token, *plain, peer);
    // Without an operation there is nothing to release, so the plain 404 goes out at once on this
    // thread.
    if (!outcome.op) return send(HttpReply{404, "no such operation\n"});
    // Enciphered here, on the request's own thread: the one that releases the answers runs them one by one.
    HttpReply reply = Envelope(outcome.package);
    // If the release fails, the reply prepared above is dropped and the package that came back is
    // enciphered instead. The callback uses `this`, so the endpoint must live until pending
    // releases have run.
    service_.Release(std::move(outcome), [this, reply = std::move(reply), send = std::move(send)](
                                             Service::Outcome released, bool failed) mutable {
        send(failed ? Envelope(released.package) : std::move(reply));
    });
}

HttpReply ApiEndpoint::Envelope(const ThirdInnerSdk::HttpPackage& package) const {
    std::optional<std::string> enciphered =
        ThirdInnerSdk::AesUtil::encryptWithAES(config_.KEY, config_.IV, ThirdInnerSdk::WriteRecord(package));
    if (!enciphered) return HttpReply{500, "cannot encipher the reply\n"};
    int code = package.code;
    // Only codes from 400 to 599 become the HTTP status: 404 stays 404, while 0 or 600 is sent as
    // 200 with the real code inside the envelope.
    return HttpReply{code >= 400 && code <= 599 ? code : 200, std::move(*enciphered)};
}

HttpReply ApiEndpoint::RemoteConfig() const { return remoteConfig_; }

}  // namespace refserver
