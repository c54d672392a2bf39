#pragma once
// The server's SQLite database: the schema (created and migrated on open), WAL with synchronous FULL,
// and a pool of connections for the request threads. Writers also pass one in-process lock, so they
// queue fairly instead of spinning on SQLite's busy handler.

#include "server/Sqlite.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace refserver {

class Storage {
public:
    // The schema version this server writes; a newer database is refused.
    static constexpr int kSchemaVersion = 2;

    // Opens or creates the database; throws SqliteError (with a clear text) when it cannot.
    Storage(const std::filesystem::path& file, int connections);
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
    // Held around every write transaction of this process.
    std::unique_lock<std::mutex> LockWrites() { return std::unique_lock(writeMutex_); }

    const std::filesystem::path& File() const { return file_; }

private:
    std::unique_ptr<Connection> Open();
    void Migrate(Connection& connection);

    std::filesystem::path file_;
    std::mutex poolMutex_;
    std::condition_variable poolReady_;
    std::vector<std::unique_ptr<Connection>> pool_;
    std::mutex writeMutex_;
};

}  // namespace refserver
