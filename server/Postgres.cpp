/*
 * Runs the storage interface on libpq. SQL written with `?` is renumbered, prepared once per
 * session and kept as a statement object under its text. Binding only stores values; the first
 * Step() sends the query, holds the whole result in memory and reports the affected rows to the
 * connection, where Changes() reads them. Failed commands pass through Check(), which sorts them
 * into StorageConflict and StorageError. A cached statement refers to its connection and names a
 * plan in that session, so the cache must be emptied when either goes.
 */
#include "server/Postgres.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <vector>

namespace refserver {
namespace {

// Migrations: one server process at a time, whoever starts first.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7131960)";

// The result's own error comes first because it belongs to the command that failed; the
// connection's text serves when there is no result, as after a failed connect. libpq ends its
// messages with a newline, which is trimmed.
std::string Message(PGconn* conn, const PGresult* result) {
    const char* text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text) text = PQerrorMessage(conn);
    std::string message = text ? text : "unknown error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

// Throws unless `result` is a success; StorageConflict for what running again can cure.
void Check(PGconn* conn, PGresult* result, const char* what) {
    // libpq returns null when it has no memory for a result or could not send the command, so null
    // counts as a failure.
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    // On success the result stays the caller's to clear; on failure it is cleared here, so a
    // caller must not touch it after a throw.
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    std::string message = std::string(what) + ": " + Message(conn, result);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string code = state ? state : "";
    // The SQLSTATE and the error text live inside the result, so both are copied into strings
    // before this frees it.
    PQclear(result);
    // 40001 serialization failure, 40P01 deadlock, 23505 a unique key another transaction took meanwhile.
    if (code == "40001" || code == "40P01" || code == "23505") throw StorageConflict(message);
    throw StorageError(message);
}

// One prepared statement with its bound values and at most one result. `row_` is -1 until the
// first Step(), and the column getters are valid only after a Step() that returned true.
// Parameters count from 1, columns from 0.
class PostgresStatement : public Statement {
public:
    PostgresStatement(PostgresConnection& connection, std::string name, int parameters)
        : connection_(connection), name_(std::move(name)), values_(std::size_t(parameters)) {}
    ~PostgresStatement() override { PQclear(result_); }

    void Bind(int index, int64_t value) override { At(index) = std::to_string(value); }
    void Bind(int index, std::string_view text) override { At(index) = std::string(text); }
    void BindNull(int index) override { At(index).reset(); }

    // Runs the query on the first call only, then walks the stored rows: with two rows `row_` goes
    // -1, 0, 1 (true, true), then 2 (false). New values bound after that have no effect until
    // Reset() drops the result.
    bool Step() override {
        if (!result_) Execute();
        return ++row_ < PQntuples(result_);
    }
    // Results arrive as text, so numbers are parsed here. An SQL NULL comes back as an empty
    // string and reads as 0; only IsNull() tells the two apart.
    int64_t Int(int column) const override {
        const char* text = PQgetvalue(result_, row_, column);
        return text ? std::strtoll(text, nullptr, 10) : 0;
    }
    std::string Text(int column) const override {
        return std::string(PQgetvalue(result_, row_, column), std::size_t(PQgetlength(result_, row_, column)));
    }
    bool IsNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }
    // Clears the bindings too, so a parameter not bound again goes out as NULL instead of a value
    // left from the last use.
    void Reset() override {
        PQclear(result_);
        result_ = nullptr;
        row_ = -1;
        for (std::optional<std::string>& value : values_) value.reset();
    }

private:
    std::optional<std::string>& At(int index) {
        if (index < 1 || std::size_t(index) > values_.size()) throw StorageError("bind: no parameter " + std::to_string(index));
        return values_[std::size_t(index - 1)];
    }

    void Execute() {
        std::vector<const char*> values;
        // The pointers lead into `values_`, which must stay unchanged until the call below
        // returns. A null pointer sends SQL NULL, which keeps an unset value apart from an empty
        // text.
        for (const std::optional<std::string>& value : values_) values.push_back(value ? value->c_str() : nullptr);
        PGconn* conn = connection_.Handle();
        PGresult* result =
            PQexecPrepared(conn, name_.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
        // `result_` is set only after the check: a failed result is already freed by then, and
        // keeping it would free it again in Reset() or the destructor.
        Check(conn, result, "step");
        result_ = result;
        row_ = -1;
        // The count is an empty string for commands that have none, which becomes 0. A SELECT
        // reports its rows here as well, so Changes() must be read before the next statement runs.
        const char* changed = PQcmdTuples(result_);
        connection_.NoteChanges(changed && *changed ? std::atoi(changed) : 0);
    }

    PostgresConnection& connection_;
    std::string name_;
    std::vector<std::optional<std::string>> values_;
    PGresult* result_ = nullptr;
    int row_ = -1;
};

}  // namespace

// Turns "a = ? AND b = '?'" into "a = $1 AND b = '?'" with a count of 1. A doubled quote inside a
// text flips `quoted` twice and so leaves it as it was. Each `?` gets its own number: a value used
// twice must be bound twice.
std::string NumberedParameters(std::string_view sql, int* count) {
    std::string out;
    int next = 0;
    bool quoted = false;
    for (char c : sql) {
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$' + std::to_string(++next);
        } else {
            out += c;
        }
    }
    if (count) *count = next;
    return out;
}

PostgresConnection::PostgresConnection(const std::string& connect) {
    conn_ = PQconnectdb(connect.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // The connection string is not repeated: it may hold a password.
        std::string message = "cannot connect to the PostgreSQL database: " + Message(conn_, nullptr);
        // A destructor does not run for an object whose constructor throws, so the handle is
        // released here, after its error text was read.
        PQfinish(conn_);
        conn_ = nullptr;
        throw StorageError(message);
    }
    // Notices (an IF NOT EXISTS that found the table) are not worth the log.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Makes the database convert to and from UTF-8 for this session, whatever encoding it stores.
    Exec("SET client_encoding = 'UTF8'");
}

PostgresConnection::~PostgresConnection() {
    cache_.clear();
    PQfinish(conn_);
}

// Goes around the statement cache and does not call NoteChanges(), so Changes() still tells the
// count of the last prepared statement.
void PostgresConnection::Exec(const char* sql) {
    PGresult* result = PQexec(conn_, sql);
    Check(conn_, result, "exec");
    PQclear(result);
}

// Equal SQL text gives the same cached statement, with its one set of bindings and one result, so
// two uses of one text must not overlap.
Query PostgresConnection::Prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        int parameters = 0;
        std::string text = NumberedParameters(sql, &parameters);
        // Names run s1, s2, ... and stay unique because the cache only grows within a session. A
        // failed prepare throws before the insert, and its name is used again.
        std::string name = "s" + std::to_string(cache_.size() + 1);
        PGresult* result = PQprepare(conn_, name.c_str(), text.c_str(), parameters, nullptr);
        Check(conn_, result, "prepare");
        PQclear(result);
        it = cache_.emplace(sql, std::make_unique<PostgresStatement>(*this, name, parameters)).first;
    }
    return Query(*it->second);
}

void PostgresConnection::Begin(TransactionKind kind) {
    switch (kind) {
        // One snapshot for the whole transaction: several reads agree with each other even while
        // other processes commit.
        case TransactionKind::Read: Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); break;
        case TransactionKind::Write: Exec("BEGIN ISOLATION LEVEL READ COMMITTED"); break;
        // The advisory lock belongs to the transaction, so it comes after BEGIN and ends with the
        // commit or rollback. A second process waits here, then sees the first one's schema
        // version.
        case TransactionKind::Schema:
            Exec("BEGIN ISOLATION LEVEL READ COMMITTED");
            Exec(kMigrationLock);
            break;
    }
}

// The row stays locked until the transaction ends, so this belongs after Begin(). An id without a
// row locks nothing.
void PostgresConnection::LockAccount(int64_t accountId) {
    Prepare("SELECT 1 FROM accounts WHERE id = ? FOR UPDATE").Bind(1, accountId).Run();
}

// max() over an empty table still gives one row, holding NULL; the IsNull() test turns that into
// version 0 for a new database.
int PostgresConnection::SchemaVersion() {
    Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    Query query = Prepare("SELECT max(version) FROM schema_version");
    return query.Step() && !query.IsNull(0) ? int(query.Int(0)) : 0;
}

// Deleting first keeps a single row. Both statements belong in one transaction, or a reader
// between them would find version 0.
void PostgresConnection::SetSchemaVersion(int version) {
    Exec("DELETE FROM schema_version");
    Prepare("INSERT INTO schema_version (version) VALUES (?)").Bind(1, version).Run();
}

std::string PostgresConnection::Dialect(std::string_view migration) const {
    // Times are milliseconds and ids may pass 2^31: every integer is 64 bits, as it is in SQLite.
    static const std::regex key("INTEGER PRIMARY KEY");
    static const std::regex integer("\\bINTEGER\\b");
    // The key phrase goes first; the plain replacement would otherwise turn it into "BIGINT
    // PRIMARY KEY", which numbers nothing by itself. "id INTEGER PRIMARY KEY, n INTEGER" ends as
    // "id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, n BIGINT".
    std::string text = std::regex_replace(std::string(migration), key, "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    return std::regex_replace(text, integer, "BIGINT");
}

// PQstatus tells what libpq last noticed and asks the server nothing. Clearing the cache destroys
// the statements, so no Query may be in use across this call. If the reset fails, the next command
// throws.
void PostgresConnection::Revive() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    PQreset(conn_);
    // The database forgot the prepared statements with the old session.
    cache_.clear();
}

}  // namespace refserver
