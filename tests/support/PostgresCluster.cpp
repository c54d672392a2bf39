#include "support/PostgresCluster.h"

#include "server/Postgres.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// As the `postgres` user when this is root: PostgreSQL will not run as root.
std::string AsClusterOwner(const std::string& command) {
    if (::geteuid() != 0) return command;
    return "runuser -u postgres -- " + command;
}

void Run(const std::string& command, const std::filesystem::path& log) {
    std::string line = AsClusterOwner(command) + " >>" + Quoted(log.string()) + " 2>&1";
    if (std::system(line.c_str()) != 0) {
        throw std::runtime_error("PostgreSQL test cluster: `" + command + "` failed:\n" + ReadFileText(log));
    }
}

// Running, and not only a zombie that nobody reaps (the postmaster is no child of ours).
bool Alive(pid_t pid) {
    if (::kill(pid, 0) != 0) return false;
    std::string stat = ReadFileText("/proc/" + std::to_string(pid) + "/stat");
    std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() || stat[end + 2] != 'Z';
}

}  // namespace

std::filesystem::path PostgresCluster::Binaries() {
    auto usable = [](const std::filesystem::path& dir) {
        return ::access((dir / "initdb").c_str(), X_OK) == 0 && ::access((dir / "pg_ctl").c_str(), X_OK) == 0;
    };
    // VANTLE_PG_BIN names the one folder to use (another installation, or none to see the tests skip).
    if (const char* bin = std::getenv("VANTLE_PG_BIN")) return usable(bin) ? std::filesystem::path(bin) : std::filesystem::path();
    // Debian keeps each major version's server programs off the PATH; the newest wins.
    std::vector<std::pair<int, std::filesystem::path>> versions;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
        versions.emplace_back(std::atoi(entry.path().filename().c_str()), entry.path() / "bin");
    }
    std::sort(versions.rbegin(), versions.rend());
    for (const auto& [version, dir] : versions) {
        if (usable(dir)) return dir;
    }
    return usable("/usr/bin") ? std::filesystem::path("/usr/bin") : std::filesystem::path();
}

PostgresCluster& PostgresCluster::Shared(bool durable) {
    static PostgresCluster cluster(durable);
    return cluster;
}

PostgresCluster::PostgresCluster(bool durable) {
    std::filesystem::path bin = Binaries();
    if (bin.empty()) throw std::runtime_error("PostgreSQL is not installed (no initdb and pg_ctl found)");
    std::string pattern = (std::filesystem::temp_directory_path() / "vantle-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    if (::geteuid() == 0) {
        const passwd* owner = ::getpwnam("postgres");
        if (!owner || ::chown(dir_.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
            throw std::runtime_error("PostgreSQL test cluster: no `postgres` user to own " + dir_.string());
        }
    }
    const std::filesystem::path data = dir_ / "data", log = dir_ / "setup.log";
    Run(Quoted((bin / "initdb").string()) + " -D " + Quoted(data.string()) +
            " -U postgres -A trust -E UTF8 --no-locale --no-sync --no-instructions",
        log);
    // Only the socket in the test's own folder; no durability needed for a cluster that is thrown away.
    std::string options = "-k " + dir_.string() + " -c listen_addresses='' -c max_connections=400 -c shared_buffers=64MB";
    if (!durable) options += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    Run(Quoted((bin / "pg_ctl").string()) + " -D " + Quoted(data.string()) + " -l " +
            Quoted((dir_ / "server.log").string()) + " -w -t 60 -o \"" + options + "\" start",
        log);
    std::ifstream pidFile(data / "postmaster.pid");
    pidFile >> pid_;
    // Should this process die without stopping the cluster (a crash, a time-out's kill), a watcher stops it and
    // removes its folder a second later: by the postmaster's id, and only while that is still this cluster's.
    std::string watcher = "(while kill -0 " + std::to_string(::getpid()) + " 2>/dev/null; do sleep 1; done; " +
                          "grep -qF " + Quoted(data.string()) + " /proc/" + std::to_string(pid_) + "/cmdline 2>/dev/null && kill -QUIT " +
                          std::to_string(pid_) + "; sleep 1; rm -rf " + Quoted(dir_.string()) + ") </dev/null >/dev/null 2>&1 &";
    if (std::system(watcher.c_str()) != 0) throw std::runtime_error("PostgreSQL test cluster: no watcher");
}

PostgresCluster::~PostgresCluster() { Stop(); }

void PostgresCluster::Stop() {
    if (dir_.empty()) return;
    // An immediate shutdown, as pg_ctl stop -m immediate sends it: SIGQUIT to the postmaster, by its process id,
    // which ends its children and then itself; nothing of a throw-away cluster needs writing out.
    if (pid_ > 0 && ::kill(pid_, SIGQUIT) == 0) {
        for (int i = 0; i < 1000 && Alive(pid_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
    pid_ = -1;
}

std::string PostgresCluster::Connect(const std::string& database) const {
    return "host=" + dir_.string() + " port=5432 user=postgres dbname=" + database;
}

std::string PostgresCluster::NewDatabase() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::string name = "test" + std::to_string(++databases_);
    refserver::PostgresConnection admin(Connect("postgres"));
    admin.Exec(("CREATE DATABASE " + name).c_str());
    return Connect(name);
}

bool TestsUsePostgres() {
    const char* which = std::getenv("VANTLE_TEST_DATABASE");
    return which && std::string(which) == "postgres";
}

refserver::Storage::Target TestDatabase(const std::filesystem::path& dir) {
    if (!TestsUsePostgres()) return {dir / "server.db", {}};
    return {{}, PostgresCluster::Shared().NewDatabase()};
}

}  // namespace testsupport
