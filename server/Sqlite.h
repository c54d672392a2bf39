#pragma once
// The embedded database: one SQLite file, a busy time-out for other processes (the admin command).

#include "server/Database.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

struct sqlite3;

namespace refserver {

class SqliteConnection : public Connection {
public:
    // Opens (and creates) the database file.
    explicit SqliteConnection(const std::filesystem::path& file);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void Exec(const char* sql) override;
    Query Prepare(const char* sql) override;
    int Changes() const override;
    void Begin(TransactionKind kind) override;
    // BEGIN IMMEDIATE already holds the file's only write lock.
    void LockAccount(int64_t) override {}
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;
    std::string Dialect(std::string_view migration) const override { return std::string(migration); }
    // Inside BEGIN ... COMMIT; false once SQLite rolled a transaction back by itself (a full disk, an I/O error).
    bool InTransaction() const;
    // For GroupCommit's checkpoints, which SQLite's C calls only reach.
    sqlite3* Handle() const { return db_; }

    // A reading connection notes the newest batch its reads could have seen: `visible` after each step of a
    // statement (a read's snapshot is taken by its first step), kept until TakeSeen() takes it.
    void WatchCommits(const std::atomic<uint64_t>* visible) { seen_.visible = visible; }
    uint64_t TakeSeen() { return std::exchange(seen_.seen, 0); }
    // A batch the request wrote in on the write connection: its reply waits for it as for what it read.
    void NoteSeen(uint64_t seq) { seen_.seen = std::max(seen_.seen, seq); }
    struct SeenCommits {
        const std::atomic<uint64_t>* visible = nullptr;
        uint64_t seen = 0;
    };

private:
    sqlite3* db_ = nullptr;
    SeenCommits seen_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace refserver
