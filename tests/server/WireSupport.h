#pragma once
// Byte-level clients for the connection tests: a TCP socket that may speak TLS (verified against the test CA)
// and sends exactly what the test says, as slowly as it says; and the server program run as a process of its own,
// so that its resident memory can be read and its start seen as an operator sees it.

#include "support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace servertest {

// Raises this process's open-file limit to its hard limit (thousands of connections, two ends each).
void RaiseDescriptorLimit();

class WireClient {
public:
    WireClient() = default;
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // TCP to 127.0.0.1:port, from `source` (another loopback address) when given; false when refused.
    bool Connect(int port, const char* source = nullptr);
    // A TLS 1.2 handshake (1.2, so that whatever comes to read afterwards is the server's answer or its close).
    bool Handshake();
    // Sends bytes over TLS once it is up, else over TCP; false when the connection is gone.
    bool Send(const std::string& bytes);
    // True when something can be read within `wait` (an answer, or the server's close).
    bool Readable(std::chrono::milliseconds wait);
    // Reads what came (at most `wait`): the bytes, "" when the server closed or nothing came.
    std::string Receive(std::chrono::milliseconds wait);
    // Reads one whole answer with a Content-Length (at most `wait`); "" when none came.
    std::string ReceiveAnswer(std::chrono::milliseconds wait);
    // True when the server closes the connection within `wait` (what it sends before is read and dropped).
    bool ClosedWithin(std::chrono::milliseconds wait);
    void Close();

private:
    int fd_ = -1;
    SSL* ssl_ = nullptr;
    std::string pending_;
};

// vantle-server --config FILE serve, in the background, with its output in a file.
class ServerProcess {
public:
    // `config` is the JSON text of the configuration, written to `dir`/vantle-server.json with `configMode`;
    // the child runs with `umask`.
    ServerProcess(const std::filesystem::path& dir, const std::string& config, unsigned configMode = 0600,
                  unsigned umask = 022);
    ~ServerProcess();

    // Waits (at most 20 s) until it says it listens; the port, or 0 when it ended first.
    int WaitUntilListening();
    // Waits (at most 20 s) for it to end by itself; its exit status, or -1 when it did not end.
    int WaitForExit();
    void Stop();  // SIGTERM, and its exit
    std::string Output() const;
    pid_t Pid() const { return pid_; }
    // Its resident memory in KiB (VmRSS), 0 when unknown.
    long ResidentKiB() const;

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
};

// A configuration for ServerProcess: the test certificates and cipher texts, a database in `dir` (or the
// PostgreSQL database `postgres` names), `extra` members appended (JSON, starting with a comma).
std::string ProcessConfig(const std::filesystem::path& dir, int port, const std::string& extra = "",
                          const std::string& postgres = "");

}  // namespace servertest
