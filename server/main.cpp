// vantle-server: the game's reference backend. Serves until SIGINT or SIGTERM; also runs the admin
// commands and prints the game's matching backend settings.
#include "engine/core/Log.h"
#include "server/Admin.h"
#include "server/BackendServer.h"
#include "server/PrivateFiles.h"
#include "server/ServerConfig.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: vantle-server --config FILE [serve]\n"
    "       vantle-server --config FILE admin list-withdrawals | finish ID | fail ID\n"
    "       vantle-server --config FILE client-settings   (the game's backend settings file, on stdout)\n";

// The game's settings file for this server: root, CA file and the same cipher texts. With port 0 the port is
// only known once the server listens, so the root is left out and the game is given --backend-root.
int PrintClientSettings(const refserver::ServerConfig& config) {
    std::string host = config.host;
    if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
    if (host == "::") host = "::1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    nlohmann::json settings = {
        {"KEY", config.KEY},
        {"IV", config.IV},
    };
    if (config.port != 0) settings["root"] = "https://" + host + ":" + std::to_string(config.port) + "/";
    if (!config.caFile.empty()) settings["caFile"] = config.caFile.string();
    std::cout << settings.dump(2) << "\n";
    return 0;
}

// Every open connection is a descriptor: take all the process may have.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int Serve(const refserver::ServerConfig& config) {
    std::string error;
    if (!config.logFile.empty() &&
        (!refserver::MakePrivateFile(config.logFile, &error) || !engine::Log::OpenFile(config.logFile))) {
        std::fprintf(stderr, "vantle-server: cannot open the log file %s %s\n", config.logFile.c_str(), error.c_str());
        return 1;
    }
    RaiseDescriptorLimit();
    // Signals go to one waiting thread, so the server threads never run a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    refserver::BackendServer server(config);
    if (!server.Open(&error)) {
        std::fprintf(stderr, "vantle-server: %s\n", error.c_str());
        return 1;
    }
    // tools/local-server.sh reads the port of a "port 0" server from this line.
    engine::Log::Info("vantle-server listening on https://" + config.host + ":" + std::to_string(server.Port()) + "/");
    server.RunInBackground();
    int received = 0;
    sigwait(&signals, &received);
    engine::Log::Info("vantle-server stopping");
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::SetLogRotationVariable("VANTLE_LOG_MAX_BYTES");  // as the game's: tests set a small size
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2 || args[0] != "--config") {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    std::optional<refserver::ServerConfig> config = refserver::LoadServerConfig(args[1], &error);
    if (!config) {
        std::fprintf(stderr, "vantle-server: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> command(args.begin() + 2, args.end());
    if (command.empty() || (command.size() == 1 && command[0] == "serve")) return Serve(*config);
    if (command[0] == "admin") {
        return refserver::RunAdmin(*config, std::vector<std::string>(command.begin() + 1, command.end()), std::cout,
                                   std::cerr);
    }
    if (command.size() == 1 && command[0] == "client-settings") return PrintClientSettings(*config);
    std::fputs(kUsage, stderr);
    return 2;
}
