#pragma once
// A PostgreSQL database shared by several server processes. Write transactions run at READ COMMITTED and lock
// the account row they change first (SELECT ... FOR UPDATE), so each account's transactions run one after the
// other in every process, and every statement after the lock sees what the one before committed. A lost race
// for a unique key, a deadlock or a serialization failure throws StorageConflict, and the request runs again.

#include "server/Database.h"

#include <memory>
#include <string>
#include <unordered_map>

typedef struct pg_conn PGconn;

namespace refserver {

class PostgresConnection : public Connection {
public:
    // `connect` is a libpq connection string ("host=/run/postgresql dbname=vantle" or a postgresql:// URI).
    explicit PostgresConnection(const std::string& connect);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    void Exec(const char* sql) override;
    Query Prepare(const char* sql) override;
    int Changes() const override { return changes_; }
    void Begin(TransactionKind kind) override;
    void LockAccount(int64_t accountId) override;
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;
    std::string Dialect(std::string_view migration) const override;
    void Revive() override;

    // For the statements of this connection.
    PGconn* Handle() const { return conn_; }
    void NoteChanges(int changes) { changes_ = changes; }

private:
    PGconn* conn_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
    int changes_ = 0;
};

// `?` parameters as PostgreSQL numbers them ($1, $2, ...), leaving quoted texts alone.
std::string NumberedParameters(std::string_view sql, int* count = nullptr);

}  // namespace refserver
