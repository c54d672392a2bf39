#pragma once
// The server's database, SQLite (embedded, the default) or PostgreSQL (shared by several server processes):
// the schema (created and migrated on open, the same versions in both) and a pool of connections for the
// request threads. SQLite runs in WAL; its write transactions all go through one write connection that commits
// them in groups (GroupCommit), so one fsync serves many requests, the next batch runs during it, and writers
// queue fairly instead of spinning on SQLite's busy handler.

#include "server/Database.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace refserver {

class GroupCommit;
class SqliteConnection;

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
    // What a reply that shows the lease's work waits for: on SQLite the newest batch its reads could have seen
    // (a commit is visible before its fsync, GroupCommit) and the batches it wrote in (WriteForReply); taken
    // from the lease, which starts again from nothing. 0 (nothing to wait for) on PostgreSQL.
    uint64_t Shown(const Lease& lease);
    // Calls `then` with nullptr once what `shown` names is durable, or with the failure once an fsync failed:
    // at once on this thread when nothing is to wait for, else later on another. `then` must not throw.
    void WhenDurable(uint64_t shown, std::function<void(const std::string* failure)> then);
    // Returns once everything the lease's reads and writes could have seen is durable; throws StorageError once
    // an fsync failed.
    void AwaitDurable(const Lease& lease);

    // Runs `work` in a write transaction and returns once what it kept is durable. `work` returns true to keep
    // its writes, false to undo them (a refusal); when it throws they are undone and the exception comes out
    // here. `work` gets the connection to write on: on SQLite the shared write connection, in a batch with other
    // requests (GroupCommit); on PostgreSQL `own`, in a transaction of its own (the database groups commits
    // itself).
    void Write(Connection& own, const std::function<bool(Connection&)>& work);
    // Write, returning once what `work` kept is committed; `own` must be a lease's connection, whose reply then
    // waits for it to be durable (Shown, WhenDurable), with no thread held for the fsync.
    void WriteForReply(Connection& own, const std::function<bool(Connection&)>& work);
    bool IsPostgres() const { return postgres_; }
    // SQLite's group commit (tests hold and fail batches through it); none on PostgreSQL.
    GroupCommit* GroupCommits() { return commits_.get(); }

private:
    std::unique_ptr<Connection> Open();
    std::unique_ptr<SqliteConnection> OpenSqlite();
    void Migrate(Connection& connection);

    Target target_;
    bool postgres_ = false;
    std::mutex poolMutex_;
    std::condition_variable poolReady_;
    std::vector<std::unique_ptr<Connection>> pool_;
    std::unique_ptr<GroupCommit> commits_;
};

}  // namespace refserver
