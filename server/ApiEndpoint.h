#pragma once
// The wire edge of the protocol, without sockets: deciphers a request body, hands it to the service and
// enciphers the envelope; also serves the remote number configuration. The HTTPS server and the fuzz
// tests both call it.

#include "server/HttpServer.h"
#include "server/ServerConfig.h"
#include "server/Service.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace refserver {

class ApiEndpoint {
public:
    ApiEndpoint(const ServerConfig& config, Service& service);

    // Reads the remote configuration document (it must be JSON) and enciphers it when configured.
    bool LoadRemoteConfig(std::string* error);

    // `path` is below "api/app/fc/". Every answer to a decipherable request is an enciphered envelope whose
    // HTTP status follows its code; a body that does not decipher gets a plain 400.
    // `peer` is the source address ("" when unknown).
    HttpReply Handle(std::string_view path, std::string_view token, std::string_view body, std::string_view peer = {});
    // Handle, answering through `send` once the answer may leave (what it shows is durable): at once on this
    // thread, or later on another, so that no thread waits for the disk.
    void Handle(std::string_view path, std::string_view token, std::string_view body, std::string_view peer,
                std::function<void(HttpReply)> send);
    HttpReply RemoteConfig() const;

private:
    HttpReply Envelope(const ThirdInnerSdk::HttpPackage& package) const;

    const ServerConfig& config_;
    Service& service_;
    HttpReply remoteConfig_;
};

}  // namespace refserver
