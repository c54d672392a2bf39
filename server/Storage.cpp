/*
 * Opens the database, brings its schema up to date and lends out connections, each to one lease at
 * a time. The constructor migrates on the first connection before it opens the rest, so those
 * start on a current schema. On SQLite, writes bypass the leased connection and go through
 * commits_, while the leased connection gathers the batch numbers its reply depends on; Shown or
 * AwaitDurable takes them. On PostgreSQL commits_ stays null and each write is a transaction on
 * the connection passed in.
 */
#include "server/Storage.h"

#include "server/GroupCommit.h"
#include "server/Postgres.h"
#include "server/PrivateFiles.h"
#include "server/Sqlite.h"

#include <string>

namespace refserver {
namespace {

// Each step moves the schema one version up; steps are never edited once shipped, only appended. They are
// written in the SQL both databases know; PostgreSQL widens the integers (Connection::Dialect).
const char* const kMigrations[] = {
    // 1: accounts, the ledger of every balance change, red packets, withdrawals, battles.
    R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    uuid TEXT NOT NULL UNIQUE,
    token_hash TEXT,
    battle_name TEXT NOT NULL,
    balance INTEGER NOT NULL DEFAULT 0 CHECK (balance BETWEEN 0 AND 2147483647),
    created_ms INTEGER NOT NULL,
    started_ms INTEGER NOT NULL,
    pay_number TEXT,
    holder_name TEXT,
    current_group INTEGER,
    last_robbed_ms INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX accounts_by_token ON accounts (token_hash);

CREATE TABLE ledger (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    amount INTEGER NOT NULL,
    kind TEXT NOT NULL,
    ref INTEGER,
    time_ms INTEGER NOT NULL
);
CREATE INDEX ledger_by_account ON ledger (account_id);

CREATE TABLE red_packets (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    amount INTEGER NOT NULL CHECK (amount > 0),
    credited INTEGER NOT NULL DEFAULT 0,
    created_ms INTEGER NOT NULL,
    credited_ms INTEGER,
    credited_day INTEGER
);
CREATE UNIQUE INDEX one_pending_packet ON red_packets (account_id) WHERE credited = 0;
CREATE INDEX packets_by_day ON red_packets (account_id, credited_day);

CREATE TABLE withdrawals (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    amount INTEGER NOT NULL CHECK (amount > 0),
    status INTEGER NOT NULL,
    order_no TEXT UNIQUE,
    pay_number TEXT NOT NULL,
    phone_number TEXT NOT NULL,
    holder_name TEXT NOT NULL,
    created_ms INTEGER NOT NULL,
    updated_ms INTEGER NOT NULL
);
CREATE INDEX withdrawals_by_account ON withdrawals (account_id);

CREATE TABLE battle_groups (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    sig INTEGER NOT NULL UNIQUE,
    created_ms INTEGER NOT NULL,
    day INTEGER NOT NULL
);

CREATE TABLE battle_rows (
    id INTEGER PRIMARY KEY,
    group_id INTEGER NOT NULL REFERENCES battle_groups (id),
    slot INTEGER NOT NULL,
    name TEXT NOT NULL,
    total INTEGER NOT NULL,
    credit INTEGER NOT NULL,
    result INTEGER NOT NULL,
    fought INTEGER NOT NULL DEFAULT 0,
    UNIQUE (group_id, name)
);

CREATE TABLE battle_events (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    type INTEGER NOT NULL,
    name TEXT NOT NULL,
    credit INTEGER NOT NULL,
    time_ms INTEGER NOT NULL,
    day INTEGER NOT NULL
);
CREATE INDEX battle_events_by_day ON battle_events (account_id, day);

CREATE TABLE revenge (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    name TEXT NOT NULL,
    credit INTEGER NOT NULL,
    time_ms INTEGER NOT NULL,
    back_result INTEGER NOT NULL,
    back_credit INTEGER NOT NULL,
    fought_back INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX revenge_by_account ON revenge (account_id, name);
)sql",
    // 2: the device record and source address of an account's last start, and what changed before its first
    // withdrawal (for the operator's review).
    R"sql(
ALTER TABLE accounts ADD COLUMN mac_address TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN advertising_id TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN last_address TEXT NOT NULL DEFAULT '';
CREATE INDEX accounts_by_address ON accounts (last_address);

CREATE TABLE account_changes (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    what TEXT NOT NULL,
    before TEXT NOT NULL,
    after TEXT NOT NULL,
    time_ms INTEGER NOT NULL
);
CREATE INDEX account_changes_by_account ON account_changes (account_id);
)sql",
};
// Appending a step without raising kSchemaVersion, or the reverse, does not compile.
static_assert(std::size(kMigrations) == Storage::kSchemaVersion);

}  // namespace

Storage::Storage(const Target& target, int connections) : target_(target), postgres_(!target.postgres.empty()) {
    std::unique_ptr<Connection> first;
    if (postgres_) {
        first = Open();
    } else {
        // SQLite gives the journal files the database's mode, so a private database keeps them private too;
        // ones left by an older run are made private here.
        std::string error;
        if (!MakePrivateFile(target_.file, &error)) throw StorageError(error);
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::filesystem::path journal = target_.file.string() + suffix;
            std::error_code ignored;
            if (std::filesystem::exists(journal, ignored) && !MakePrivateFile(journal, &error)) throw StorageError(error);
        }
        first = Open();
        // WAL mode is stored in the file, so the connections opened later find it set.
        first->Exec("PRAGMA journal_mode = WAL");
    }
    Migrate(*first);
    pool_.push_back(std::move(first));
    // Starts at 1 because the migrating connection is already in the pool: connections = 4 opens
    // three more, and 0 or 1 leaves just the first.
    for (int i = 1; i < connections; ++i) pool_.push_back(Open());
    if (!postgres_) {
        // Two further connections that go to GroupCommit and are not leased, so 4 request
        // connections make 6 in all.
        commits_ = std::make_unique<GroupCommit>(OpenSqlite(), OpenSqlite(), target_.file.string() + "-wal");
        // The cast holds because without PostgreSQL Open makes only SqliteConnections. A
        // connection added to the pool later would need the same call, or its replies would not
        // wait for what they read.
        for (auto& connection : pool_) static_cast<SqliteConnection&>(*connection).WatchCommits(&commits_->Visible());
    }
}

// Defined here because the header only forward-declares GroupCommit, and unique_ptr needs the
// complete type to delete it. Leases must end first, as they hand their connection back to this
// object.
Storage::~Storage() = default;

std::unique_ptr<Connection> Storage::Open() {
    if (postgres_) return std::make_unique<PostgresConnection>(target_.postgres);
    return OpenSqlite();
}

std::unique_ptr<SqliteConnection> Storage::OpenSqlite() {
    auto connection = std::make_unique<SqliteConnection>(target_.file);
    // Money tables: a committed credit survives a power cut. (The write connection's commits are made durable
    // by GroupCommit instead.)
    connection->Exec("PRAGMA synchronous = FULL");
    // SQLite enforces REFERENCES only where this is set, and the setting belongs to the
    // connection, not the file.
    connection->Exec("PRAGMA foreign_keys = ON");
    return connection;
}

void Storage::Migrate(Connection& connection) {
    // The version is read inside the transaction, so on SQLite a second process starting at the
    // same time waits for the lock and then sees the first one's result. Steps and version number
    // are committed together.
    Transaction transaction(connection, Transaction::Kind::Schema);
    int version = connection.SchemaVersion();
    if (version > kSchemaVersion) {
        std::string name = postgres_ ? std::string("PostgreSQL database") : "database " + target_.file.string();
        throw StorageError("the " + name + " has schema version " + std::to_string(version) +
                           ", newer than this server's " + std::to_string(kSchemaVersion));
    }
    // kMigrations[version] leads from version to version + 1: a new database at 0 runs both
    // entries, one at 1 runs only kMigrations[1], one at 2 runs none.
    for (; version < kSchemaVersion; ++version) connection.Exec(connection.Dialect(kMigrations[version]).c_str());
    connection.SetSchemaVersion(kSchemaVersion);
    transaction.Commit();
}

void Storage::Write(Connection& own, const std::function<bool(Connection&)>& work) {
    if (commits_) {
        // `own` is left unused here; `work` must write through the connection it is given, or its
        // changes escape the batch.
        commits_->Run(work);
        return;
    }
    Transaction transaction(own, Transaction::Kind::Write);
    if (work(own)) transaction.Commit();
}

void Storage::WriteForReply(Connection& own, const std::function<bool(Connection&)>& work) {
    if (!commits_) return Write(own, work);
    // The commit is visible but may not be on disk yet. NoteSeen keeps the larger number: with
    // reads at 9 and this batch at 12, the reply waits for 12.
    static_cast<SqliteConnection&>(own).NoteSeen(commits_->Commit(work));
}

uint64_t Storage::Shown(const Lease& lease) {
    // Taking resets the note to 0, so call this once per reply, after its last read or write.
    return commits_ ? static_cast<SqliteConnection&>(*lease).TakeSeen() : 0;
}

void Storage::WhenDurable(uint64_t shown, std::function<void(const std::string* failure)> then) {
    if (!commits_) return then(nullptr);
    commits_->WhenDurable(shown, std::move(then));
}

void Storage::AwaitDurable(const Lease& lease) {
    if (commits_) commits_->AwaitDurable(static_cast<SqliteConnection&>(*lease).TakeSeen());
}

Storage::Lease Storage::Acquire() {
    std::unique_lock lock(poolMutex_);
    poolReady_.wait(lock, [this] { return !pool_.empty(); });
    std::unique_ptr<Connection> connection = std::move(pool_.back());
    pool_.pop_back();
    // Released before Revive, which may have to reconnect and must not hold up other requests
    // meanwhile.
    lock.unlock();
    // What an earlier request read is no business of this one.
    if (commits_) static_cast<SqliteConnection&>(*connection).TakeSeen();
    // The lease owns the connection before Revive runs, so if that throws the connection still
    // goes back to the pool.
    Lease lease(*this, std::move(connection));
    // A PostgreSQL connection dropped by a restart of the database reconnects here.
    lease->Revive();
    return lease;
}

Storage::Lease::~Lease() {
    // A lease that was moved from has no connection left to return.
    if (!connection_) return;
    {
        std::lock_guard lock(storage_->poolMutex_);
        storage_->pool_.push_back(std::move(connection_));
    }
    // After the unlock, so the woken thread can take the mutex at once; one connection came back,
    // so one waiter is enough.
    storage_->poolReady_.notify_one();
}

}  // namespace refserver
