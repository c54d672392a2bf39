#pragma once
// HAProxy on loopback in front of several server processes: TLS from the players with the development
// certificate (DevCerts), TLS again to each server (verified against the development CA), round robin. A server
// that refuses connections is taken out after three checks half a second apart (a slow one stays in), and a
// connection it refused goes to another one.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class LoadBalancer {
public:
    // The program; empty when HAProxy is not installed.
    static std::filesystem::path Program();

    // Starts it with its files in `dir`, in front of 127.0.0.1:`ports`; Port() is 0 when it did not start.
    LoadBalancer(const std::filesystem::path& dir, const std::vector<int>& ports);
    ~LoadBalancer();  // SIGTERM to its process id, and its exit
    LoadBalancer(const LoadBalancer&) = delete;
    LoadBalancer& operator=(const LoadBalancer&) = delete;

    int Port() const { return port_; }
    std::string Output() const;

private:
    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// True when something accepts TCP connections on 127.0.0.1:port.
bool LoopbackAccepts(int port);

}  // namespace testsupport
