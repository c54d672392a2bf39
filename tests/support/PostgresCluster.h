#pragma once
// A throw-away PostgreSQL cluster for tests: made by initdb in a temporary folder, serving only on a Unix socket
// there, started once per test process on first use and stopped by its PID when the process ends (or, should
// the process die first, by a watcher a second later). Run as root (as CI is), the cluster belongs to the
// `postgres` user, since PostgreSQL refuses to run as root.
// VANTLE_TEST_DATABASE=postgres runs the storage tests on it (TestDatabase) instead of an SQLite file.

#include "server/Storage.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testsupport {

class PostgresCluster {
public:
    // Where initdb and pg_ctl are; empty when PostgreSQL is not installed.
    static std::filesystem::path Binaries();
    // The cluster of this process; throws when it cannot be started. Tests want it fast (no fsync, commits
    // not waited for); benchmarks ask for it `durable`, as a real one runs. The first call decides.
    static PostgresCluster& Shared(bool durable = false);

    // A connection string for a new, empty database of its own.
    std::string NewDatabase();
    // The postmaster's process id.
    pid_t Pid() const { return pid_; }
    void Stop();

    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster();

private:
    explicit PostgresCluster(bool durable);
    std::string Connect(const std::string& database) const;

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int databases_ = 0;
};

// True when this process's storage tests run on PostgreSQL (VANTLE_TEST_DATABASE=postgres).
bool TestsUsePostgres();
// The database for a test with its files in `dir`: an SQLite file there, or a new database of the shared cluster.
refserver::Storage::Target TestDatabase(const std::filesystem::path& dir);

}  // namespace testsupport
