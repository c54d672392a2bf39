#include "server/HttpServer.h"

#include "engine/core/Log.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace refserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

namespace {

// After refusing a request whose input is still coming, the server reads and drops a little of it before closing:
// closing with unread input resets the connection, and the client could lose the answer it was sent.
constexpr std::size_t kLingerBytes = 1 << 20;
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr auto kShutdownTime = std::chrono::seconds(2);
constexpr std::size_t kReadBytes = 64 * 1024;  // what one read takes at most

using Clock = std::chrono::steady_clock;

class Session;

// The threads that run handlers: one queue under one lock, and a job wakes a sleeping worker only when no other
// wake-up is already on its way to one. (Asio's thread pool wakes and locks several times a job, and with 32
// threads on one lock they queue up: six futex calls a request where this takes two.)
class WorkerPool {
public:
    explicit WorkerPool(int threads) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    }
    ~WorkerPool() { Join(); }

    void Post(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        jobs_.push_back(std::move(job));
        bool wake = sleeping_ > waking_;
        if (wake) ++waking_;
        lock.unlock();
        if (wake) wakeUp_.notify_one();
    }

    // Runs what is queued, then ends the threads.
    void Join() {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        wakeUp_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            while (jobs_.empty() && !stopping_) {
                ++sleeping_;
                wakeUp_.wait(lock);
                --sleeping_;
                if (waking_ > 0) --waking_;
            }
            if (jobs_.empty()) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // what it holds goes before the lock is taken again
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::deque<std::function<void()>> jobs_;
    int sleeping_ = 0;
    int waking_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// One I/O thread's event loop and the connections it carries. The loop runs on that thread alone, so a
// connection's handlers need no strand and a handler posted from the loop's own thread costs no wake-up. Every
// connection's deadline is one number, looked at by one timer per loop a few times a second: setting a deadline
// on each request is a store, not a timer armed and cancelled (each costing system calls).
struct Loop {
    explicit Loop(std::chrono::milliseconds tick) : io(1), guard(io.get_executor()), sweep(io), tick(tick) {}
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    asio::steady_timer sweep;
    std::chrono::milliseconds tick;
    std::vector<std::weak_ptr<Session>> sessions;  // touched on the loop's thread only
    bool sweeping = false;                         // the timer runs while there are connections

    void Sweep();
};

}  // namespace

// Members are destroyed in reverse order: the I/O context (and with it every connection still open) goes before
// what connections use, the TLS context and the counts.
struct HttpServer::Impl {
    Impl(HttpLimits l, DeferredHandler h, QuickHandler q)
        : limits(l), handler(std::move(h)), quick(std::move(q)), tls(asio::ssl::context::tls_server), loops(MakeLoops(l)),
          acceptor(loops.front()->io), workers(std::max(1, l.workerThreads)) {}

    HttpLimits limits;
    DeferredHandler handler;
    QuickHandler quick;
    // Answers the handlers still owe: Stop() waits for them, as they reach into the loops.
    std::atomic<int> owed{0};
    std::mutex countMutex;
    std::map<std::string, int> perAddress;
    std::atomic<int> open{0};
    asio::ssl::context tls;
    std::vector<std::unique_ptr<Loop>> loops;  // the first one also accepts
    std::size_t nextLoop = 0;
    tcp::acceptor acceptor;
    WorkerPool workers;
    int port = 0;
    std::atomic<bool> stopped{false};

    static std::vector<std::unique_ptr<Loop>> MakeLoops(const HttpLimits& l) {
        int count = l.ioThreads > 0 ? l.ioThreads : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        // A deadline is seen within a tenth of the shortest one.
        auto shortest = std::min({l.handshake, l.head, l.body, l.idle, l.write,
                                  std::chrono::duration_cast<std::chrono::milliseconds>(kLingerTime),
                                  std::chrono::duration_cast<std::chrono::milliseconds>(kShutdownTime)});
        auto tick = std::clamp(shortest / 10, std::chrono::milliseconds(10), std::chrono::milliseconds(250));
        std::vector<std::unique_ptr<Loop>> loops;
        for (int i = 0; i < count; ++i) loops.push_back(std::make_unique<Loop>(tick));
        return loops;
    }

    // Counts a new connection from `address`; false when a cap is reached.
    bool Admit(const std::string& address) {
        std::lock_guard lock(countMutex);
        int& mine = perAddress[address];
        if (open.load() >= limits.maxConnections || mine >= limits.maxConnectionsPerAddress) {
            if (mine == 0) perAddress.erase(address);
            return false;
        }
        ++mine;
        ++open;
        return true;
    }
    void Release(const std::string& address) {
        std::lock_guard lock(countMutex);
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
        --open;
    }

    void Accept();
};

namespace {

// OpenSSL's side of a connection. It reads the bytes that the loop has received into the connection's buffer and
// writes its records straight to the socket, without blocking. (Asio's TLS stream goes through a pair of memory
// BIOs and buffers of its own: four 17 KiB buffers a connection and two more copies of every byte, which under
// a thousand connections cost more in cache misses than the TLS itself.)
struct Received {
    static constexpr std::size_t kBytes = 17 * 1024;  // a whole TLS record and its header
    std::unique_ptr<char[]> bytes{new char[kBytes]};
    std::size_t begin = 0;
    std::size_t end = 0;
    int socket = -1;  // where records are written; -1 once closed
};

int BioWrite(BIO* bio, const char* data, int size) {
    auto* received = static_cast<Received*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    ssize_t sent = ::send(received->socket, data, std::size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return int(sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_write(bio);
    return -1;
}

int BioRead(BIO* bio, char* data, int size) {
    auto* received = static_cast<Received*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    std::size_t n = std::min(std::size_t(size), received->end - received->begin);
    if (n == 0) {
        BIO_set_retry_read(bio);  // the loop reads more once the socket has it
        return -1;
    }
    std::memcpy(data, received->bytes.get() + received->begin, n);
    received->begin += n;
    if (received->begin == received->end) received->begin = received->end = 0;
    return int(n);
}

long BioControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int BioCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* ConnectionBio() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "vantle connection");
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_ctrl(m, BioControl);
        BIO_meth_set_create(m, BioCreate);
        return m;
    }();
    return method;
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(HttpServer::Impl* server, Loop* loop, tcp::socket socket, std::string peer)
        : server_(server), loop_(loop), socket_(std::move(socket)), ssl_(SSL_new(server->tls.native_handle())),
          // Bytes not yet parsed: a head and one read at most (the body moves on into the request as it comes).
          plain_(server->limits.maxHeadBytes + kReadBytes), peer_(std::move(peer)) {
        received_.socket = socket_.native_handle();
        BIO* bio = ssl_ ? BIO_new(ConnectionBio()) : nullptr;
        if (ssl_ && !bio) {
            SSL_free(ssl_);
            ssl_ = nullptr;  // out of memory: closed at the start
        }
        if (ssl_) {
            BIO_set_data(bio, &received_);
            SSL_set_bio(ssl_, bio, bio);
            // OpenSSL frees a connection's record buffers whenever they are empty: keeping them showed no gain in
            // CPU per request and would cost each idle connection some 34 KiB.
            SSL_set_mode(ssl_, SSL_MODE_RELEASE_BUFFERS);
            SSL_set_read_ahead(ssl_, 1);  // take what has arrived in one go, not a record's header first
            SSL_set_accept_state(ssl_);
        }
    }

    ~Session() {
        if (ssl_) SSL_free(ssl_);
        server_->Release(peer_);
    }

    // On the loop's thread.
    void Start() {
        loop_->sessions.push_back(weak_from_this());
        if (!loop_->sweeping) loop_->Sweep();
        if (!ssl_) return Close();
        ExpiresAfter(server_->limits.handshake);
        Handshake();
    }

    // The loop's timer found the deadline passed: closing the socket ends whatever waits on it.
    void CheckDeadline(Clock::time_point now) {
        if (now >= deadline_) {
            deadline_ = Clock::time_point::max();
            Close();
        }
    }

private:
    using Resume = void (Session::*)();
    enum class Then { kBody, kNext, kLinger, kShutdown };  // after an answer is written

    void ExpiresAfter(std::chrono::milliseconds limit) { deadline_ = Clock::now() + limit; }
    template <typename Duration>
    void ExpiresAfter(Duration limit) { ExpiresAfter(std::chrono::duration_cast<std::chrono::milliseconds>(limit)); }
    void ExpiresNever() { deadline_ = Clock::time_point::max(); }

    // An OpenSSL call returned `result` without getting anywhere: wait for what it wants, then run `resume`,
    // which makes the call again; the peer's close and every error close the connection.
    void Wait(int result, Resume resume) {
        switch (SSL_get_error(ssl_, result)) {
            case SSL_ERROR_WANT_READ: return Receive(resume);
            case SSL_ERROR_WANT_WRITE:
                socket_.async_wait(tcp::socket::wait_write, [self = shared_from_this(), resume](error_code ec) {
                    if (ec) return self->Close();
                    (self.get()->*resume)();
                });
                return;
            default: return Close();
        }
    }

    // More bytes from the socket for OpenSSL (which has taken every byte before it asks for more).
    void Receive(Resume resume) {
        if (received_.begin > 0) {
            std::memmove(received_.bytes.get(), received_.bytes.get() + received_.begin, received_.end - received_.begin);
            received_.end -= received_.begin;
            received_.begin = 0;
        }
        if (received_.end == Received::kBytes) return Close();
        socket_.async_read_some(asio::buffer(received_.bytes.get() + received_.end, Received::kBytes - received_.end),
                                [self = shared_from_this(), resume](error_code ec, std::size_t n) {
                                    if (ec) return self->Close();
                                    self->received_.end += n;
                                    (self.get()->*resume)();
                                });
    }

    // Deciphers what OpenSSL has into `plain_`: SSL_read's result.
    int Decipher() {
        std::size_t room = std::min({std::max<std::size_t>(4096, plain_.capacity() - plain_.size()), kReadBytes,
                                     plain_.max_size() - plain_.size()});
        auto space = plain_.prepare(room);
        ERR_clear_error();
        int n = SSL_read(ssl_, space.data(), int(space.size()));
        if (n > 0) plain_.commit(std::size_t(n));
        return n;
    }

    void Handshake() {
        ERR_clear_error();
        int result = SSL_do_handshake(ssl_);
        if (result == 1) return ReadHead();
        Wait(result, &Session::Handshake);
    }

    // Between keep-alive requests: wait at most the idle limit for the next request's first bytes.
    void AwaitNext() {
        if (plain_.size() > 0) return ReadHead();  // pipelined: it is already here
        ExpiresAfter(server_->limits.idle);
        FirstBytes();
    }

    void FirstBytes() {
        int n = Decipher();
        if (n > 0) return ReadHead();
        Wait(n, &Session::FirstBytes);
    }

    void ReadHead() {
        parser_.emplace();
        parser_->header_limit(std::uint32_t(server_->limits.maxHeadBytes));
        parser_->body_limit(server_->limits.maxBodyBytes);
        ExpiresAfter(server_->limits.head);
        ParseHead();
    }

    // Feeds the parser what is deciphered until `done` says this part of the request is read, then goes on to
    // `next`; with nothing left to feed, waits for bytes and comes back to `resume`.
    template <class Done>
    void Parse(Done done, void (Session::*next)(), Resume resume) {
        for (;;) {
            if (done()) return (this->*next)();
            if (plain_.size() > 0) {
                error_code ec;
                plain_.consume(parser_->put(plain_.data(), ec));
                if (ec && ec != http::error::need_more) return Refuse(ec);
                if (done()) return (this->*next)();
                // A head or a chunk's size line that never ends stays unparsed: as many bytes as a head and a read.
                if (plain_.size() == plain_.max_size()) return Refuse(http::error::buffer_overflow);
            }
            int n = Decipher();
            if (n <= 0) return Wait(n, resume);
        }
    }

    void ParseHead() {
        Parse([this] { return parser_->is_header_done(); }, &Session::OnHead, &Session::ParseHead);
    }

    void OnHead() {
        auto& head = parser_->get();
        auto expect = head[http::field::expect];
        if (!parser_->is_done() && beast::iequals(expect, "100-continue")) {
            // The client waits for this before it sends the body.
            wire_ = "HTTP/1.1 100 Continue\r\n\r\n";
            then_ = Then::kBody;
            ExpiresAfter(server_->limits.write);
            return Write();
        }
        ReadBody();
    }

    void ReadBody() {
        ExpiresAfter(server_->limits.body);
        parser_->eager(true);
        ParseBody();
    }

    void ParseBody() { Parse([this] { return parser_->is_done(); }, &Session::Handle, &Session::ParseBody); }

    // A request that cannot be read: 413 over the body limit, 400 when it is not HTTP.
    void Refuse(error_code ec) {
        if (ec == http::error::body_limit) return Answer(HttpReply{413, "", ""}, false, true);
        Answer(HttpReply{400, "", ""}, false, true);
    }

    void Handle() {
        ExpiresNever();
        auto& message = parser_->get();
        HttpRequest request;
        request.method = std::string(message.method_string());
        std::string_view target(message.target().data(), message.target().size());
        request.path = std::string(target.substr(0, target.find('?')));
        auto token = message["token"];
        request.token = std::string(token.data(), token.size());
        request.body = std::move(message.body());
        request.peer = peer_;
        bool keepAlive = message.keep_alive() && ++served_ < server_->limits.keepAliveMaxCount;
        if (server_->quick) {
            if (std::optional<HttpReply> reply = server_->quick(request)) return Answer(std::move(*reply), keepAlive, false);
        }
        server_->workers.Post([self = shared_from_this(), request = std::make_shared<HttpRequest>(std::move(request)), keepAlive] {
            auto owed = std::make_shared<Owed>(self, keepAlive);
            try {
                self->server_->handler(*request, [owed](HttpReply reply) { owed->Send(std::move(reply)); });
            } catch (const std::exception&) {
                engine::Log::Error("a request failed with an exception");
                owed->Send(HttpReply{500, "server error\n"});
            }
        });
    }

    // The answer a handler owes: sent on the connection's loop once, or 500 if the handler let go of it unsent.
    struct Owed {
        Owed(std::shared_ptr<Session> s, bool k) : session(std::move(s)), keepAlive(k) { session->server_->owed.fetch_add(1); }
        ~Owed() {
            Send(HttpReply{500, "server error\n"});
            HttpServer::Impl* server = session->server_;
            session.reset();
            if (server->owed.fetch_sub(1) == 1) server->owed.notify_all();
        }
        void Send(HttpReply reply) {
            if (sent.exchange(true)) return;
            asio::post(session->socket_.get_executor(), [self = session, reply = std::move(reply), k = keepAlive]() mutable {
                self->Answer(std::move(reply), k, false);
            });
        }
        std::shared_ptr<Session> session;
        bool keepAlive;
        std::atomic<bool> sent{false};
    };

    // Head and body in one buffer, so one TLS record and one write carry a short answer.
    void Answer(HttpReply reply, bool keepAlive, bool unreadInput) {
        wire_.clear();
        wire_ += "HTTP/1.1 ";
        wire_ += std::to_string(reply.status);
        wire_ += ' ';
        auto reason = http::obsolete_reason(http::int_to_status(unsigned(reply.status)));
        wire_.append(reason.data(), reason.size());
        if (keepAlive) {
            wire_ += "\r\nConnection: Keep-Alive\r\nKeep-Alive: timeout=";
            wire_ += std::to_string(server_->limits.idle.count() / 1000);
            wire_ += ", max=";
            wire_ += std::to_string(server_->limits.keepAliveMaxCount - served_);
        } else {
            wire_ += "\r\nConnection: close";
        }
        if (!reply.body.empty() && !reply.contentType.empty()) {
            wire_ += "\r\nContent-Type: ";
            wire_ += reply.contentType;
        }
        wire_ += "\r\nContent-Length: ";
        wire_ += std::to_string(reply.body.size());
        wire_ += "\r\n\r\n";
        wire_ += reply.body;
        then_ = keepAlive ? Then::kNext : unreadInput ? Then::kLinger : Then::kShutdown;
        ExpiresAfter(server_->limits.write);
        Write();
    }

    void Write() {
        ERR_clear_error();
        int result = SSL_write(ssl_, wire_.data(), int(wire_.size()));
        if (result <= 0) return Wait(result, &Session::Write);
        switch (then_) {
            case Then::kBody: return ReadBody();
            case Then::kNext: return AwaitNext();
            case Then::kLinger: return Linger();
            case Then::kShutdown: return Shutdown();
        }
    }

    // TLS close, bounded in time: our close_notify, then the peer's.
    void Shutdown() {
        ExpiresAfter(kShutdownTime);
        CloseTls();
    }

    void CloseTls() {
        ERR_clear_error();
        int result = SSL_shutdown(ssl_);
        if (result == 0) result = SSL_shutdown(ssl_);
        if (result == 1) return Close();
        Wait(result, &Session::CloseTls);
    }

    // Stop sending, then read and drop what still comes, for a little while.
    void Linger() {
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        ExpiresAfter(kLingerTime);
        Drain();
    }

    void Drain() {
        scratch_.resize(64 * 1024);
        socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](error_code ec, std::size_t n) {
            self->drained_ += n;
            if (ec || self->drained_ >= kLingerBytes) return self->Close();
            self->Drain();
        });
    }

    void Close() {
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        received_.socket = -1;
    }

    HttpServer::Impl* server_;
    Loop* loop_;
    tcp::socket socket_;
    SSL* ssl_;
    Received received_;
    Clock::time_point deadline_ = Clock::time_point::max();
    beast::flat_buffer plain_;  // deciphered, not yet parsed
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string peer_;
    int served_ = 0;
    std::string wire_;  // the answer being written: SSL_write is repeated with the same bytes
    Then then_ = Then::kShutdown;
    std::vector<char> scratch_;
    std::size_t drained_ = 0;
};

}  // namespace

void Loop::Sweep() {
    sweeping = true;
    sweep.expires_after(tick);
    sweep.async_wait([this](error_code ec) {
        if (ec) return;
        auto now = Clock::now();
        for (std::size_t i = 0; i < sessions.size();) {
            if (std::shared_ptr<Session> session = sessions[i].lock()) {
                session->CheckDeadline(now);
                ++i;
            } else {
                sessions[i] = std::move(sessions.back());
                sessions.pop_back();
            }
        }
        if (sessions.empty()) {
            sweeping = false;  // an idle server wakes for nothing
            return;
        }
        Sweep();
    });
}

void HttpServer::Impl::Accept() {
    // Connections go to the loops in turn; each is carried by its loop's thread from then on.
    Loop* loop = loops[nextLoop++ % loops.size()].get();
    acceptor.async_accept(loop->io, [self = this, loop](error_code ec, tcp::socket socket) {
        if (self->stopped || ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) return;
        if (!ec) {
            error_code endpointError;
            tcp::endpoint remote = socket.remote_endpoint(endpointError);
            std::string address = endpointError ? std::string() : remote.address().to_string();
            if (!endpointError && self->Admit(address)) {
                socket.set_option(tcp::no_delay(true), endpointError);
                auto session = std::make_shared<Session>(self, loop, std::move(socket), address);
                asio::post(loop->io, [session] { session->Start(); });
            } else {
                socket.close(endpointError);  // over a cap: closed before any TLS work
            }
        } else if (ec == asio::error::no_descriptors) {
            // Out of file descriptors: wait a moment rather than spin on the same error.
            auto timer = std::make_shared<asio::steady_timer>(self->acceptor.get_executor(), std::chrono::milliseconds(50));
            timer->async_wait([self, timer](error_code) { self->Accept(); });
            return;
        }
        self->Accept();
    });
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, QuickHandler quick)
    : HttpServer(
          limits,
          DeferredHandler([handler = std::move(handler)](const HttpRequest& request, Respond respond) {
              respond(handler(request));
          }),
          std::move(quick)) {}

HttpServer::HttpServer(HttpLimits limits, DeferredHandler handler, QuickHandler quick)
    : impl_(std::make_unique<Impl>(limits, std::move(handler), std::move(quick))) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Open(const std::string& host, int port, const std::filesystem::path& certFile,
                      const std::filesystem::path& keyFile, std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    SSL_CTX* ctx = impl_->tls.native_handle();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1) {
        return fail("cannot load the certificate " + certFile.string());
    }
    if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
        return fail("cannot load the private key " + keyFile.string() + " (or it does not match)");
    }

    error_code ec;
    asio::ip::address address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) return fail("cannot listen on " + host + ": not an IP address");
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    std::string where = host + ":" + std::to_string(port);
    tcp::acceptor& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (ec) return fail("cannot listen on " + where + ": " + ec.message());
    // SO_REUSEADDR only lets a restarted server bind while old connections linger in TIME_WAIT; on Linux it
    // never lets two listeners share a port (SO_REUSEPORT would, and is never set).
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    acceptor.bind(endpoint, ec);
    if (ec == asio::error::address_in_use) {
        return fail("cannot listen on " + where + ": the port is taken (is another server running?)");
    }
    if (ec) return fail("cannot listen on " + where + ": " + ec.message());
    acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail("cannot listen on " + where + ": " + ec.message());
    impl_->port = acceptor.local_endpoint().port();
    return true;
}

int HttpServer::Port() const { return impl_->port; }

void HttpServer::Run() {
    if (!impl_->acceptor.is_open() || impl_->stopped) return;
    impl_->Accept();
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl_->loops.size(); ++i) threads.emplace_back([this, i] { impl_->loops[i]->io.run(); });
    impl_->loops.front()->io.run();
    for (std::thread& thread : threads) thread.join();
    // Stopped: the port is free again once Run() returns.
    error_code ignored;
    impl_->acceptor.close(ignored);
}

void HttpServer::Stop() {
    if (impl_->stopped.exchange(true)) return;
    for (auto& loop : impl_->loops) loop->io.stop();
    impl_->workers.Join();
    for (int owed = impl_->owed.load(); owed != 0; owed = impl_->owed.load()) impl_->owed.wait(owed);
}

int HttpServer::OpenConnections() const { return impl_->open.load(); }

}  // namespace refserver
