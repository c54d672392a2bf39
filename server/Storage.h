#pragma once
// The server's database, SQLite (embedded, the default) or PostgreSQL (shared by several server processes):
// the schema (created and migrated on open, the same versions in both) and a pool of connections for the
// request threads. SQLite runs in WAL with synchronous FULL, and its writers also pass one in-process lock, so
// they queue fairly instead of spinning on SQLite's busy handler.

#include "server/Database.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace refserver {

class Storage {
public:
    // The schema version this server writes; a newer database is refused.
    static constexpr int kSchemaVersion = 2;

    // Where the data is: a PostgreSQL connection string when one is given, else the SQLite file.
    struct Target {
        std::filesystem::path file;
        std::string postgres;
    };

    // Opens or creates the database; throws StorageError (with a clear text) when it cannot.
    Storage(const Target& target, int connections);
    Storage(const std::filesystem::path& file, int connections) : Storage(Target{file, {}}, connections) {}
    ~Storage();

    // A connection for one request; returned to the pool when the lease ends.
    class Lease {
    public:
        Lease(Storage& storage, std::unique_ptr<Connection> connection)
            : storage_(&storage), connection_(std::move(connection)) {}
        Lease(Lease&&) = default;
        ~Lease();
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

    private:
        Storage* storage_;
        std::unique_ptr<Connection> connection_;
    };

    Lease Acquire();
    // Held around every write transaction of this process; PostgreSQL needs none (its transactions lock
    // the account's row, across processes).
    std::unique_lock<std::mutex> LockWrites() {
        return postgres_ ? std::unique_lock<std::mutex>() : std::unique_lock(writeMutex_);
    }
    bool IsPostgres() const { return postgres_; }

private:
    std::unique_ptr<Connection> Open();
    void Migrate(Connection& connection);

    Target target_;
    bool postgres_ = false;
    std::mutex poolMutex_;
    std::condition_variable poolReady_;
    std::vector<std::unique_ptr<Connection>> pool_;
    std::mutex writeMutex_;
};

}  // namespace refserver
