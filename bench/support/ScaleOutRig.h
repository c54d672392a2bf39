#pragma once
// Several vantle-server processes on one PostgreSQL database behind HAProxy, all on loopback, for the load
// benchmarks: the test support's throw-away cluster (run durable, as a real one is), the development
// certificates, one folder per process with its configuration and output. Everything stops with the rig.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {
class LoadBalancer;
}

class ScaleOutRig {
public:
    // `extra` are members added to every process's configuration (JSON, starting with a comma). Throws when a
    // part does not start (PostgreSQL or HAProxy missing, a server that does not listen).
    ScaleOutRig(int processes, const std::string& extra = "");
    ~ScaleOutRig();
    ScaleOutRig(const ScaleOutRig&) = delete;
    ScaleOutRig& operator=(const ScaleOutRig&) = delete;

    // Where the players connect: the balancer.
    int Port() const;
    // The CA the balancer's certificate is signed by.
    std::filesystem::path CaFile() const;
    // The database's connection string.
    const std::string& Database() const { return database_; }

    pid_t Pid(int process) const { return processes_[std::size_t(process)].pid; }
    // SIGKILL by its process id: no goodbye, no flush, transactions in flight cut off.
    void Kill(int process);
    // Starts it again on the same port; false when it does not listen.
    bool Restart(int process);

private:
    struct Process {
        std::filesystem::path dir;
        pid_t pid = -1;
        int port = 0;
    };
    bool Start(Process& process, int port);
    void StopAll();

    std::filesystem::path dir_;
    std::string database_;
    std::string extra_;
    std::vector<Process> processes_;
    testsupport::LoadBalancer* balancer_ = nullptr;
};
