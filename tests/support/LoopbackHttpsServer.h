#pragma once
// A small HTTPS server on 127.0.0.1 for client tests, on OpenSSL directly so that it sees the request exactly
// as it came over the wire (header lines with empty values included). One connection per request
// ("Connection: close"); the test's handler picks the answer, which goes out after an optional delay, or never
// (the request is held until the server stops). Certificates from DevCerts() unless a test names another set.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent ("/api/app/fc/award/wheel?1700000000000")
    std::string path;    // without the query
    std::string body;
    std::vector<std::string> headerLines;             // as sent, in order ("token:" for an empty value)
    std::multimap<std::string, std::string> headers;  // names in lower case, values trimmed

    bool HasHeader(const std::string& name) const;
    // The first value of a header (any case), "" when absent.
    std::string Header(const std::string& name) const;
};

struct CannedReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::multimap<std::string, std::string> headers;  // extra reply headers ("Location" of a redirect)
    double delaySeconds = 0;                           // wait this long before answering
    bool never = false;                                // hold the request until the server stops
};

class LoopbackHttpsServer {
public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    explicit LoopbackHttpsServer(Handler handler, const std::filesystem::path& certDir = {});
    // Lets held requests go, closes every connection and stops.
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    int Port() const { return port_; }
    // "https://127.0.0.1:<port>/"
    std::string Root() const;
    // Requests that arrived whole, in arrival order.
    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;

private:
    void Accept();
    void Serve(int fd);
    bool Wait(const CannedReply& reply);

    Handler handler_;
    void* context_ = nullptr;  // SSL_CTX*
    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> connections_;
    std::set<int> openFds_;
    std::vector<RecordedRequest> requests_;
};

// A loopback port on which nothing listens (bound, read and closed at once).
int FreeLoopbackPort();

}  // namespace testsupport
