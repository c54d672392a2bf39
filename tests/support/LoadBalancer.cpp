/*
 * Writes an HAProxy configuration, runs the program as a child process and polls its front port
 * until it accepts connections. The constructor does all of this before it returns, and the
 * destructor ends the child. Between them pid_ records whether there is still a process to end.
 */
#include "support/LoadBalancer.h"

#include "support/LoopbackHttpsServer.h"
#include "support/TestFiles.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

std::filesystem::path LoadBalancer::Program() {
    for (const char* path : {"/usr/sbin/haproxy", "/usr/bin/haproxy", "/usr/local/sbin/haproxy"}) {
        if (::access(path, X_OK) == 0) return path;
    }
    return {};
}

// A completed TCP connection is enough; no TLS is spoken, so the answer says nothing about the
// servers behind the port.
bool LoopbackAccepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

LoadBalancer::LoadBalancer(const std::filesystem::path& dir, const std::vector<int>& ports) : dir_(dir) {
    std::filesystem::path program = Program();
    if (program.empty()) return;
    int port = FreeLoopbackPort();
    const std::filesystem::path& certs = DevCerts();
    const std::filesystem::path pem = dir / "balancer.pem", file = dir / "haproxy.cfg";
    // HAProxy reads the certificate and its private key from one file here, so the two PEM texts
    // are joined.
    WriteFileText(pem, ReadFileText(certs / "server.pem") + ReadFileText(certs / "server.key"));
    ::chmod(pem.c_str(), 0600);
    std::string config = "global\n  maxconn 4000\n"
                         "defaults\n  mode http\n  retries 3\n  option redispatch\n  timeout connect 2s\n"
                         "  timeout client 30s\n  timeout server 30s\n  timeout check 5s\n"
                         "frontend players\n  bind 127.0.0.1:" + std::to_string(port) + " ssl crt " + pem.string() +
                         "\n  default_backend servers\n"
                         "backend servers\n  balance roundrobin\n";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // Ports {7001, 7002} become servers s0 and s1. With rise 1, a single good check brings a
        // server back.
        config += "  server s" + std::to_string(i) + " 127.0.0.1:" + std::to_string(ports[i]) +
                  " ssl verify required ca-file " + (certs / "ca.pem").string() + " check inter 500ms fall 3 rise 1\n";
    }
    WriteFileText(file, config);
    std::string output = (dir / "haproxy.out").string();
    // The strings are built before the fork, so the child allocates nothing before exec. With -db
    // HAProxy stays in the foreground, so pid_ is the process to signal. If exec fails, the child
    // exits with 127 and the loop below notices.
    pid_ = ::fork();
    if (pid_ == 0) {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execl(program.c_str(), program.c_str(), "-db", "-f", file.c_str(), nullptr);
        ::_exit(127);
    }
    // 500 tries 10 ms apart allow about 5 seconds. After that port_ stays 0 but pid_ is kept, so
    // the destructor still ends the child.
    for (int i = 0; i < 500; ++i) {
        if (LoopbackAccepts(port)) {
            port_ = port;
            break;
        }
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // waitpid has reaped the child and its id may be reused, so -1 keeps the destructor
            // from signalling another process.
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

LoadBalancer::~LoadBalancer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

std::string LoadBalancer::Output() const { return ReadFileText(dir_ / "haproxy.out"); }

}  // namespace testsupport
