/*
 * Drives the server from outside, through raw sockets and as a separate process. A WireClient is
 * used in order: Connect, then Handshake if TLS is wanted, then sending and reading, which switch
 * to TLS as soon as its SSL object exists. Its reads first wait in Readable, and ReceiveAnswer
 * keeps surplus bytes for its next call. ServerProcess writes the configuration, forks and runs
 * the server, and learns its port by searching the output file. Its pid is the shared state: once
 * the child has been reaped it becomes -1, and the waiting and stopping methods then leave it
 * alone.
 */
#include "WireSupport.h"

#include "support/ReferenceServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;

// One context serves all clients; it is built on first use, which C++ makes safe between threads,
// and kept until the program ends. A TLS 1.3 server may send session tickets after the handshake,
// and Readable would take those for an answer, hence the fixed version.
SSL_CTX* ClientContext() {
    static SSL_CTX* ctx = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(c, TLS1_2_VERSION);
        SSL_CTX_load_verify_locations(c, (testsupport::DevCerts() / "ca.pem").c_str(), nullptr);
        SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
        return c;
    }();
    return ctx;
}

}  // namespace

// Only the soft limit is raised, which needs no privilege. If it already equals the hard limit, or
// a call fails, the limit stays as it was.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

WireClient::~WireClient() { Close(); }

// Closing first lets one object be used for several connections. After a failure the socket may
// still be held; the next Connect, Close or the destructor releases it.
bool WireClient::Connect(int port, const char* source) {
    Close();
    // TLS writes to a connection the server has closed must fail, not end the test program.
    static const bool ignorePipe = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)ignorePipe;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (source) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        // The port in `from` stays 0, so the system picks a free one and only the source address
        // is fixed.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{20, 0};  // nothing in these tests may hang for good
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Without this the system may hold back small writes and join them, and a test that sends byte
    // by byte would not put its pieces on the wire as it means to.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

bool WireClient::Handshake() {
    if (fd_ < 0) return false;
    ssl_ = SSL_new(ClientContext());
    SSL_set_fd(ssl_, fd_);
    // The certificate must also name this address; being signed by the test CA is not enough.
    SSL_set1_host(ssl_, "127.0.0.1");
    if (SSL_connect(ssl_) != 1) {
        // OpenSSL's error queue belongs to the thread, not the connection, so entries left here
        // could be blamed on a later call for another client.
        ERR_clear_error();
        return false;
    }
    return true;
}

bool WireClient::Send(const std::string& bytes) {
    if (fd_ < 0) return false;
    if (ssl_) {
        // An empty string counts as sent without calling SSL_write, whose behaviour is undefined
        // for zero bytes.
        bool ok = bytes.empty() || SSL_write(ssl_, bytes.data(), int(bytes.size())) == int(bytes.size());
        if (!ok) ERR_clear_error();
        return ok;
    }
    std::size_t sent = 0;
    // send may take only part of the data: if 4 of 10 bytes go, the next round offers the 6 from
    // offset 4. After a false, some bytes may already have left.
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

bool WireClient::Readable(std::chrono::milliseconds wait) {
    if (fd_ < 0) return true;
    // poll sees only the socket, not bytes OpenSSL has already deciphered. When 4096 bytes of a
    // 10000-byte record have been read, the other 5904 wait inside OpenSSL and poll could report
    // nothing.
    if (ssl_ && SSL_pending(ssl_) > 0) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, int(wait.count())) > 0;
}

std::string WireClient::Receive(std::chrono::milliseconds wait) {
    if (fd_ < 0 || !Readable(wait)) return "";
    // 16384 bytes is the most plaintext a TLS record may carry, so one read can take a full
    // record.
    char buffer[16384];
    int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer) : int(::recv(fd_, buffer, sizeof buffer, 0));
    if (n <= 0) {
        ERR_clear_error();
        return "";
    }
    return std::string(buffer, std::size_t(n));
}

// Collects reads in pending_ until a whole answer is there. With the blank line found at 100 and a
// Content-Length of 20, the answer is the first 124 bytes; if 150 have come, the other 26 stay for
// the next call.
std::string WireClient::ReceiveAnswer(std::chrono::milliseconds wait) {
    auto deadline = Clock::now() + wait;
    while (Clock::now() < deadline) {
        std::size_t end = pending_.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::smatch length;
            std::string head = pending_.substr(0, end);
            // Without a Content-Length the body counts as empty and the answer ends at the blank
            // line.
            std::size_t body = 0;
            if (std::regex_search(head, length, std::regex("[Cc]ontent-[Ll]ength: *([0-9]+)"))) {
                body = std::stoul(length[1]);
            }
            if (pending_.size() >= end + 4 + body) {
                std::string answer = pending_.substr(0, end + 4 + body);
                pending_.erase(0, answer.size());
                return answer;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The deadline may pass after the loop's check, and poll takes a negative timeout as no
        // limit at all, so at least 1 ms is asked for.
        std::string more = Receive(std::max(left, std::chrono::milliseconds(1)));
        // A close or a timeout ends the wait; the part of an answer received so far stays in
        // pending_.
        if (more.empty()) break;
        pending_ += more;
    }
    return "";
}

bool WireClient::ClosedWithin(std::chrono::milliseconds wait) {
    auto deadline = Clock::now() + wait;
    while (Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!Readable(left)) return false;
        char buffer[4096];
        int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer) : int(::recv(fd_, buffer, sizeof buffer, 0));
        // An orderly close and a reset both count as closed.
        if (n <= 0) {
            ERR_clear_error();
            return true;
        }
    }
    return false;
}

// SSL_free does not close a descriptor given by SSL_set_fd, so both are released here. It sends no
// TLS close message either; the server just sees the connection end. Clearing pending_ keeps old
// bytes out of the next connection's answers. A second call does nothing.
void WireClient::Close() {
    if (ssl_) SSL_free(ssl_);
    ssl_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

// The file and strings are prepared before the fork, so the child makes only plain system calls
// before it becomes the server. The chmod sets the exact mode, whatever this process's umask did
// when the file was created.
ServerProcess::ServerProcess(const std::filesystem::path& dir, const std::string& config, unsigned configMode,
                             unsigned umask)
    : dir_(dir) {
    std::filesystem::path file = dir / "vantle-server.json";
    testsupport::WriteFileText(file, config);
    ::chmod(file.c_str(), configMode);
    std::string output = (dir / "server.out").string();
    // Under AddressSanitizer freed memory waits in a quarantine (256 MB) and stays resident; a small one keeps the
    // server's resident size a measure of what it holds. Other builds ignore the variable.
    static const bool smallQuarantine = [] {
        const char* options = std::getenv("ASAN_OPTIONS");
        // Options already set are kept and the new one is appended after a colon. Being static,
        // this happens once, before the first fork, so each child inherits it.
        std::string text = options && *options ? std::string(options) + ":" : std::string();
        return ::setenv("ASAN_OPTIONS", (text + "quarantine_size_mb=1").c_str(), 1) == 0;
    }();
    (void)smallQuarantine;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::umask(mode_t(umask));
        // Truncating removes the output of an earlier server in this folder, whose port could
        // otherwise be taken for this one's. Both streams share one descriptor's offset, so they
        // do not overwrite each other. If the program cannot be run, the child ends with 127,
        // skipping the exit handlers it inherited from the test.
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execl(VANTLE_SERVER_BINARY, VANTLE_SERVER_BINARY, "--config", file.c_str(), "serve", nullptr);
        ::_exit(127);
    }
}

ServerProcess::~ServerProcess() { Stop(); }

std::string ServerProcess::Output() const { return testsupport::ReadFileText(dir_ / "server.out"); }

int ServerProcess::WaitUntilListening() {
    static const std::regex listening("listening on https://[^/]*:([0-9]+)/");
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && pid_ > 0) {
        std::string out = Output();
        std::smatch match;
        if (std::regex_search(out, match, listening)) return std::stoi(match[1]);
        int status = 0;
        // The child is now reaped and its number may be given to another process, so it is
        // forgotten here and Stop cannot signal a stranger. The 0 at the end, after 20 s, leaves
        // pid_ set.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

int ServerProcess::WaitForExit() {
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A death by signal is reported as a shell does it: SIGTERM, 15, gives 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

void ServerProcess::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // -1 from WaitForExit can also mean there was no child left, so pid_ is checked before the
    // kill. The last wait needs no limit, because SIGKILL cannot be ignored.
    if (WaitForExit() == -1 && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

long ServerProcess::ResidentKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // In a line such as "VmRSS:   12345 kB", stol skips the blanks and stops at the unit,
        // giving 12345. After the process has been reaped the path names no file, and the result
        // is 0.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// Values are pasted in without JSON escaping, so paths must hold no quotes or backslashes. Either
// `database` or `postgres` is written, not both. `extra` comes last, so a member it repeats, such
// as `tls`, stands in the text twice.
std::string ProcessConfig(const std::filesystem::path& dir, int port, const std::string& extra,
                          const std::string& postgres) {
    std::ostringstream text;
    text << R"({"listen":{"host":"127.0.0.1","port":)" << port << R"(},"tls":{"cert":")"
         << (testsupport::DevCerts() / "server.pem").string() << R"(","key":")"
         << (testsupport::DevCerts() / "server.key").string() << R"("},"cipher":{"KEY":")" << testsupport::kKey
         << R"(","IV":")" << testsupport::kIv << R"("},)"
         << (postgres.empty() ? R"("database":")" + (dir / "server.db").string() + '"'
                              : R"("postgres":{"connect":")" + postgres + R"("})")
         << R"(,"remote_config":{"file":")" << VANTLE_SOURCE_DIR << R"(/server/android_config.json"})" << extra
         << "}";
    return text.str();
}

}  // namespace servertest
