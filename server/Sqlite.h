#pragma once
// The embedded database: one SQLite file, a busy time-out for other processes (the admin command).

#include "server/Database.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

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

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace refserver
