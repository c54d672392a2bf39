/*
 * Runs a TLS server whose acceptor thread starts one thread for each connection it takes in. Such
 * a thread reads a single request, records it, asks the handler for a reply, waits out the reply's
 * delay and sends it. One mutex guards the recorded requests, the open descriptors and the stop
 * signal. The destructor relies on these to wake blocked threads before it joins them.
 */
#include "support/LoopbackHttpsServer.h"

#include "support/TestFiles.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

// 1,048,576 bytes. The limit is tested before each read against head and body together, and
// against the declared body length by itself; a request stopped by it is neither recorded nor
// answered.
constexpr std::size_t kMaxRequestBytes = 1 << 20;

std::string Lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        // Another status still gets a valid line, such as "HTTP/1.1 503 Status"; clients go by the
        // number.
        default: return "Status";
    }
}

// Parses the head (request line and header lines, without the blank line). False when it is not HTTP.
bool ParseHead(const std::string& head, RecordedRequest& request) {
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    // Without a first space, npos + 1 wraps to 0 and this search finds nothing either, so the
    // check below catches both cases before substr uses the positions.
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.path = request.target.substr(0, request.target.find('?'));
    // The head has no closing line break, so the last header is the one after which find returns
    // npos. For "GET /a?b=1 HTTP/1.1\r\ntoken:" lineEnd is 19, the next line begins at 21, and
    // "token" is stored with an empty value.
    while (lineEnd != std::string::npos) {
        const std::size_t begin = lineEnd + 2;
        lineEnd = head.find("\r\n", begin);
        const std::string line = head.substr(begin, lineEnd == std::string::npos ? std::string::npos : lineEnd - begin);
        if (line.empty()) continue;
        request.headerLines.push_back(line);
        const auto colon = line.find(':');
        if (colon == std::string::npos) return false;
        request.headers.emplace(Lower(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return true;
}

}  // namespace

bool RecordedRequest::HasHeader(const std::string& name) const { return headers.count(Lower(name)) > 0; }

std::string RecordedRequest::Header(const std::string& name) const {
    auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
}

// The acceptor thread starts last, once the context, socket and port it may use are set. A
// constructor that throws gets no destructor call, so each failure branch frees what was made so
// far.
LoopbackHttpsServer::LoopbackHttpsServer(Handler handler, const std::filesystem::path& certDir)
    : handler_(std::move(handler)) {
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test program
    const std::filesystem::path certs = certDir.empty() ? DevCerts() : certDir;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) throw std::runtime_error("SSL_CTX_new failed");
    context_ = context;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(context, (certs / "server.pem").c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, (certs / "server.key").c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("the test HTTPS server could not load its certificate");
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in address is still 0, so the kernel picks a free one and getsockname writes it
    // back.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listenFd_, 64) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listenFd_ >= 0) ::close(listenFd_);
        SSL_CTX_free(context);
        throw std::runtime_error("the test HTTPS server could not listen");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

// The order matters. The flag is set under the mutex so that a thread about to wait cannot miss
// the wake-up. Shutting the sockets down unblocks reads but leaves closing to Serve. The acceptor
// is joined first because it adds to connections_, and the joins happen without the lock because
// Serve needs it to finish. The context and listening socket go last, when no thread uses them.
LoopbackHttpsServer::~LoopbackHttpsServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    }
    released_.notify_all();
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    ::close(listenFd_);
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string LoopbackHttpsServer::Root() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<RecordedRequest> LoopbackHttpsServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackHttpsServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void LoopbackHttpsServer::Accept() {
    while (!stopping_) {
        pollfd wait{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop see stopping_ soon even when no client connects.
        if (::poll(&wait, 1, 50) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Testing the flag and registering the descriptor under one lock leaves no gap: either the
        // destructor finds the descriptor and shuts it down, or this thread sees the flag and
        // closes it.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            break;
        }
        openFds_.insert(fd);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

// True when the reply should be sent. Waiting releases the mutex, so other connections go on
// meanwhile. With a delay of 0.5 the wait ends after half a second with true, or earlier with
// false if the server stops.
bool LoopbackHttpsServer::Wait(const CannedReply& reply) {
    std::unique_lock lock(mutex_);
    if (reply.never) {
        released_.wait(lock, [this] { return stopping_.load(); });
        return false;
    }
    if (reply.delaySeconds > 0)
        released_.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [this] { return stopping_.load(); });
    return !stopping_;
}

void LoopbackHttpsServer::Serve(int fd) {
    // Limits each blocking receive to 10 seconds, so a silent client cannot hold the thread for
    // good.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string received;
        std::size_t headEnd = std::string::npos;
        std::size_t wanted = 0;
        RecordedRequest request;
        char buffer[16384];
        bool whole = false;
        while (received.size() < kMaxRequestBytes) {
            const int count = SSL_read(ssl, buffer, sizeof(buffer));
            if (count <= 0) break;
            received.append(buffer, static_cast<std::size_t>(count));
            if (headEnd == std::string::npos) {
                // Searches everything received so far, because the blank line may be split between
                // two reads.
                headEnd = received.find("\r\n\r\n");
                if (headEnd == std::string::npos) continue;
                if (!ParseHead(received.substr(0, headEnd), request)) break;
                // A missing or non-numeric length gives 0, so the request is whole as soon as its
                // head is.
                wanted = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
                // Must come before the sum below: strtoul returns its largest value on overflow,
                // and adding to that would wrap to a small number.
                if (wanted > kMaxRequestBytes) break;
            }
            // With headEnd 40 and a length of 5, 49 bytes are needed and the body starts at 44.
            if (received.size() >= headEnd + 4 + wanted) {
                request.body = received.substr(headEnd + 4, wanted);
                whole = true;
                break;
            }
        }
        if (whole) {
            {
                // Recorded before the handler runs, so a client that has its reply finds the
                // request already counted.
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            // Called without the lock, so a handler may call Requests(). Handlers of different
            // connections can run at the same time, so state they share needs its own lock. An
            // exception that leaves one ends the program.
            CannedReply reply = handler_ ? handler_(request) : CannedReply{};
            if (Wait(reply)) {
                std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
                out += "Content-Type: " + reply.contentType + "\r\n";
                out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
                for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
                out += "Connection: close\r\n\r\n" + reply.body;
                SSL_write(ssl, out.data(), static_cast<int>(out.size()));
                SSL_shutdown(ssl);
            }
        }
    }
    ERR_clear_error();
    SSL_free(ssl);
    // Erasing and closing share one lock, because a closed descriptor's number can be handed out
    // again at once and the destructor must not shut down a stale entry. SSL_free leaves the
    // descriptor open, as SSL_set_fd does not pass on ownership.
    std::lock_guard lock(mutex_);
    openFds_.erase(fd);
    ::close(fd);
}

// Binding to port 0 makes the kernel choose. The port is not reserved after the return, so the
// caller should bind it soon.
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace testsupport
