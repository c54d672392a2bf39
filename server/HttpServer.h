#pragma once
// The server's connection layer: HTTPS/1.1 on Asio's event loops, OpenSSL straight on the socket and Beast's
// parser, event-driven, so a connection that is idle or slow costs a socket and a little memory but never a
// thread. A few I/O threads read, parse and write; only a request whose body has fully arrived goes to a worker
// thread, for the handler, unless the quick handler answers it on the I/O thread from memory (the hand-off to a
// worker and back costs more than such an answer).
//
// No client holds the server by being slow: a deadline for the TLS handshake, one for the whole request head
// (however slowly its bytes come), one for the body, an idle limit between keep-alive requests, and caps on open
// connections, in all and per source address. A body over the limit is refused with 413 as its bytes arrive
// (Content-Length or chunked), never buffered beyond the limit.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace refserver {

struct HttpRequest {
    std::string method;  // "POST", "GET", ...
    std::string path;    // the target without its "?query"
    std::string token;   // the "token" header
    std::string body;
    std::string peer;    // the source address, without the port
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

struct HttpLimits {
    std::chrono::milliseconds handshake{10000};  // accept to the end of the TLS handshake
    std::chrono::milliseconds head{10000};       // the whole request head, from its first byte (the handshake for the first)
    std::chrono::milliseconds body{10000};       // the whole body, from the end of the head
    std::chrono::milliseconds idle{5000};        // between keep-alive requests
    std::chrono::milliseconds write{10000};      // writing one answer
    std::size_t maxBodyBytes = 16384;
    std::size_t maxHeadBytes = 8192;
    int keepAliveMaxCount = 100;         // requests per connection
    int maxConnections = 10000;          // open at once, in all
    int maxConnectionsPerAddress = 128;  // open at once from one source address
    int workerThreads = 32;              // run the handler
    int ioThreads = 0;                   // 0 = up to 4, by the machine
};

class HttpServer {
public:
    // Runs on a worker thread; may block (storage). An exception answers 500.
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    // Answers a request once, from any thread, now or after the handler returned; never called: 500.
    using Respond = std::function<void(HttpReply)>;
    // Handler that may answer later: an answer waiting for something (the disk) then holds no worker.
    using DeferredHandler = std::function<void(const HttpRequest&, Respond)>;
    // Runs on an I/O thread first: an answer from memory that never blocks, or nothing to send the request on
    // to a worker and `Handler`. Must not throw.
    using QuickHandler = std::function<std::optional<HttpReply>(const HttpRequest&)>;

    HttpServer(HttpLimits limits, Handler handler, QuickHandler quick = {});
    HttpServer(HttpLimits limits, DeferredHandler handler, QuickHandler quick = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Loads the certificate chain and key and listens on host:port (0 = a free port). A port that is taken is an
    // error (the socket never shares a port); false with `error` saying what is wrong.
    bool Open(const std::string& host, int port, const std::filesystem::path& certFile,
              const std::filesystem::path& keyFile, std::string* error);
    int Port() const;

    // Serves on this thread and the I/O threads until Stop(); Stop() before Run() makes Run() return at once.
    void Run();
    // Also waits for every answer a handler still owes.
    void Stop();

    // Connections open now (accepted and not yet closed).
    int OpenConnections() const;

    struct Impl;  // named by the connections in HttpServer.cpp

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace refserver
