#pragma once
// What the rules see of a database, whichever keeps it (SQLite or PostgreSQL): connections with a statement
// cache, queries that reset themselves, transactions that roll back unless committed. SQL is written once, in
// the part both understand, with `?` for parameters. Errors throw StorageError (caught at the request edge).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace refserver {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another transaction got there first (a lost race for a unique key, a deadlock): running the whole request
// again is safe, as nothing of it was kept.
class StorageConflict : public StorageError {
public:
    using StorageError::StorageError;
};

// A prepared statement of one connection, as its database keeps it.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void Bind(int index, int64_t value) = 0;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void BindNull(int index) = 0;
    virtual bool Step() = 0;
    virtual int64_t Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
    // Ready to run again, with no bindings.
    virtual void Reset() = 0;
};

// One prepared statement in use; resets and clears its bindings when it goes out of scope.
class Query {
public:
    explicit Query(Statement& statement) : statement_(&statement) {}
    ~Query() { statement_->Reset(); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(int index, int64_t value) {
        statement_->Bind(index, value);
        return *this;
    }
    Query& Bind(int index, std::string_view text) {
        statement_->Bind(index, text);
        return *this;
    }
    Query& BindNull(int index) {
        statement_->BindNull(index);
        return *this;
    }
    // Next row: true while rows come, false when done.
    bool Step() { return statement_->Step(); }
    // Runs a statement that returns no rows.
    void Run() {
        while (Step()) {
        }
    }
    // The first column of the first row (an id from INSERT ... RETURNING id, a count).
    int64_t RunForInt() {
        if (!Step()) throw StorageError("a statement that returns a value returned none");
        return Int(0);
    }

    int64_t Int(int column) const { return statement_->Int(column); }
    std::string Text(int column) const { return statement_->Text(column); }
    bool IsNull(int column) const { return statement_->IsNull(column); }

private:
    Statement* statement_;
};

enum class TransactionKind {
    Read,    // a consistent view, no writes
    Write,   // writes; the caller locks the account it changes first (LockAccount)
    Schema,  // migrations: one server process at a time
};

class Connection {
public:
    virtual ~Connection() = default;

    virtual void Exec(const char* sql) = 0;
    // A cached statement; only one Query of the same text may be alive at a time.
    virtual Query Prepare(const char* sql) = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual int Changes() const = 0;

    virtual void Begin(TransactionKind kind) = 0;
    // Held until the transaction ends: two transactions that change one account run one after the other, in
    // this process or another on the same database. First in a write transaction, before anything is read.
    virtual void LockAccount(int64_t accountId) = 0;

    virtual int SchemaVersion() = 0;
    virtual void SetSchemaVersion(int version) = 0;
    // A migration step as this database spells it.
    virtual std::string Dialect(std::string_view migration) const = 0;
    // Makes a connection that the database dropped usable again; only between transactions.
    virtual void Revive() {}
};

// Begin ... COMMIT; rolls back when left without Commit (an exception, a refusal).
class Transaction {
public:
    using Kind = TransactionKind;
    Transaction(Connection& connection, Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& connection_;
    bool open_ = true;
};

}  // namespace refserver
