/*
 * Launches several server processes over one freshly made database and puts a load balancer in
 * front of them. The constructor starts the servers one after another, collects the port each one
 * reports, and only then creates the balancer from that list. Kill and Restart work on a single
 * process by index, and the balancer keeps the port list it was given at the start.
 */
#include "ScaleOutRig.h"

#include "support/LoadBalancer.h"
#include "support/PostgresCluster.h"
#include "support/ReferenceServer.h"
#include "support/TestFiles.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <regex>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

ScaleOutRig::ScaleOutRig(int processes, const std::string& extra) : extra_(extra) {
    char pattern[] = "/tmp/vantle-scale-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    try {
        database_ = testsupport::PostgresCluster::Shared(true).NewDatabase();
        std::vector<int> ports;
        for (int i = 0; i < processes; ++i) {
            Process process;
            process.dir = dir_ / ("server" + std::to_string(i));
            std::filesystem::create_directories(process.dir);
            if (!Start(process, 0)) {
                throw std::runtime_error("a server did not start: " +
                                         testsupport::ReadFileText(process.dir / "server.out"));
            }
            processes_.push_back(process);
            ports.push_back(process.port);
        }
        balancer_ = new testsupport::LoadBalancer(dir_, ports);
        if (balancer_->Port() == 0) throw std::runtime_error("HAProxy did not start: " + balancer_->Output());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the servers
        // already started have to be stopped here.
        StopAll();
        throw;
    }
}

ScaleOutRig::~ScaleOutRig() { StopAll(); }

// Also runs on a half-built rig: deleting a null balancer does nothing, and processes_ holds only
// servers whose Start succeeded.
void ScaleOutRig::StopAll() {
    delete balancer_;
    balancer_ = nullptr;
    for (Process& process : processes_) {
        // A pid of -1 marks a stopped process; passed to kill, it would signal every process this
        // user may signal.
        if (process.pid <= 0) continue;
        ::kill(process.pid, SIGTERM);
        ::waitpid(process.pid, nullptr, 0);
        process.pid = -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

int ScaleOutRig::Port() const { return balancer_->Port(); }

std::filesystem::path ScaleOutRig::CaFile() const { return testsupport::DevCerts() / "ca.pem"; }

bool ScaleOutRig::Start(Process& process, int port) {
    const std::filesystem::path& certs = testsupport::DevCerts();
    // extra_ lands right before the closing brace, hence its leading comma.
    std::string config = R"({"listen":{"host":"127.0.0.1","port":)" + std::to_string(port) +
                         R"(,"threads":32,"keep_alive_max_count":100000,"max_connections_per_address":100000},)"
                         R"("tls":{"cert":")" + (certs / "server.pem").string() + R"(","key":")" +
                         (certs / "server.key").string() + R"("},"cipher":{"KEY":")" + testsupport::kKey +
                         R"(","IV":")" + testsupport::kIv + R"("},"postgres":{"connect":")" + database_ +
                         R"(","connections":33},"remote_config":{"file":")" + VANTLE_SOURCE_DIR +
                         R"(/server/android_config.json"},"log":{"requests":false},)"
                         R"("accounts":{"starts_per_uuid_per_hour":0,"starts_per_address_per_hour":0})" + extra_ + "}";
    std::filesystem::path file = process.dir / "vantle-server.json";
    testsupport::WriteFileText(file, config);
    ::chmod(file.c_str(), 0600);
    std::string output = (process.dir / "server.out").string();
    process.pid = ::fork();
    if (process.pid == 0) {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execl(VANTLE_SERVER_BINARY, VANTLE_SERVER_BINARY, "--config", file.c_str(), "serve", nullptr);
        ::_exit(127);
    }
    static const std::regex listening("listening on https://[^/]*:([0-9]+)/");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = testsupport::ReadFileText(output);
        std::smatch match;
        if (std::regex_search(text, match, listening)) {
            process.port = std::stoi(match[1]);
            return true;
        }
        // Ends the wait early when the child has exited, including the 127 exit after a failed
        // execl, and reaps it.
        if (::waitpid(process.pid, nullptr, WNOHANG) == process.pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    process.pid = -1;
    return false;
}

// Leaves port and dir untouched, since Restart needs both.
void ScaleOutRig::Kill(int index) {
    Process& process = processes_[std::size_t(index)];
    if (process.pid <= 0) return;
    ::kill(process.pid, SIGKILL);
    ::waitpid(process.pid, nullptr, 0);
    process.pid = -1;
}

bool ScaleOutRig::Restart(int index) {
    Process& process = processes_[std::size_t(index)];
    // The old port is reused because the balancer still forwards to it. Call Kill first: Start
    // overwrites pid, and a running server's pid would be lost.
    return Start(process, process.port);
}
