/*
 * Implements the database interfaces over SQLite's C library and turns failures to open, prepare,
 * bind or step into StorageError. A connection compiles a statement on first use, caches it by its
 * SQL text and hands out queries that refer to the cached object. Exec and Step also note the
 * newest visible commit batch in the connection's seen_, which its statements share and which a
 * reply later waits for.
 */
#include "server/Sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace refserver {
namespace {

[[noreturn]] void Fail(sqlite3* db, const char* what) {
    throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

class SqliteStatement : public Statement {
public:
    SqliteStatement(sqlite3_stmt* statement, SqliteConnection::SeenCommits& seen)
        : statement_(statement), seen_(seen) {}
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    void Bind(int index, int64_t value) override {
        if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) Fail(sqlite3_db_handle(statement_), "bind");
    }
    void Bind(int index, std::string_view text) override {
        if (sqlite3_bind_text(statement_, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            Fail(sqlite3_db_handle(statement_), "bind");
        }
    }
    void BindNull(int index) override {
        if (sqlite3_bind_null(statement_, index) != SQLITE_OK) Fail(sqlite3_db_handle(statement_), "bind");
    }
    bool Step() override {
        int rc = sqlite3_step(statement_);
        // Read after the step, so a batch that became visible while it ran counts too: with 7
        // noted and 8 visible now, 8 is kept.
        if (seen_.visible) seen_.seen = std::max(seen_.seen, seen_.visible->load());
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(sqlite3_db_handle(statement_), "step");
    }
    int64_t Int(int column) const override { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const override {
        const unsigned char* text = sqlite3_column_text(statement_, column);
        if (!text) return {};
        return std::string(reinterpret_cast<const char*>(text), std::size_t(sqlite3_column_bytes(statement_, column)));
    }
    bool IsNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    void Reset() override {
        sqlite3_reset(statement_);
        // sqlite3_reset keeps the old bindings; clearing them makes a parameter left unbound read
        // as NULL, not as the last caller's value.
        sqlite3_clear_bindings(statement_);
    }

private:
    sqlite3_stmt* statement_;
    SqliteConnection::SeenCommits& seen_;
};

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
    // SQLite's memory statistics take one process-wide lock for every allocation of every connection, which
    // the request threads then queue on; nothing here reads them. Only possible before SQLite starts.
    static const bool configured = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
    (void)configured;
    // NOMUTEX leaves out SQLite's own locking, so one thread at a time may use a connection; the
    // pool's leases see to that.
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // The text is copied before the close, which frees the handle it comes from. The
        // destructor does not run when a constructor throws, so the handle is closed here.
        std::string message = "cannot open the database " + file.string() + ": " +
                              (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StorageError(message);
    }
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_extended_result_codes(db_, 1);
}

SqliteConnection::~SqliteConnection() {
    // Finalizes the statements first; sqlite3_close_v2 would otherwise keep the connection open
    // until the last one is gone.
    cache_.clear();
    sqlite3_close_v2(db_);
}

void SqliteConnection::Exec(const char* sql) {
    // One statement (BEGIN, COMMIT, a pragma) is prepared once and kept, as it comes again and again.
    if (!std::strchr(sql, ';')) {
        Prepare(sql).Run();
        return;
    }
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (seen_.visible) seen_.seen = std::max(seen_.seen, seen_.visible->load());
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw StorageError(std::string("exec: ") + text);
    }
}

Query SqliteConnection::Prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            Fail(db_, "prepare");
        }
        // The statements sit behind unique_ptr, so a growing map does not move the one a Query
        // refers to. Two live queries with the same text share one statement.
        it = cache_.emplace(sql, std::make_unique<SqliteStatement>(statement, seen_)).first;
    }
    return Query(*it->second);
}

int SqliteConnection::Changes() const { return sqlite3_changes(db_); }

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void SqliteConnection::Begin(TransactionKind kind) {
    // IMMEDIATE takes the write lock up front, so a writer waits here rather than failing midway
    // when a read would have to become a write.
    Exec(kind == TransactionKind::Read ? "BEGIN" : "BEGIN IMMEDIATE");
}

int SqliteConnection::SchemaVersion() {
    Query query = Prepare("PRAGMA user_version");
    return query.Step() ? int(query.Int(0)) : 0;
}

void SqliteConnection::SetSchemaVersion(int version) {
    Exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

}  // namespace refserver
