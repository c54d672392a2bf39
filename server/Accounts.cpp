/*
 * Creates and finds accounts, issues their access tokens and moves their balances. StartAccount
 * hands out a plain token and stores its hash; FindAccountByToken hashes what a request brings and
 * looks for the same text. Both account loaders share one column list and one row reader. The
 * functions keep no state of their own, and those that write several rows rely on the caller's
 * transaction to hold them together.
 */
#include "server/Accounts.h"

#include <openssl/evp.h>

namespace refserver {
namespace {

// Gives 64 lowercase hex digits, high half of each byte first, so byte 10 becomes "0a". Stored
// hashes are matched as text, so a change to this form would make the tokens already issued
// unknown.
std::string TokenHash(std::string_view token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(token.data(), token.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw StorageError("hashing a token failed");
    }
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// The order of these columns is fixed by the indexes in ReadAccount. The coalesce calls turn NULL
// into the empty text or 0 that Account uses for "none", and the trailing space lets callers
// append a WHERE clause.
constexpr const char* kAccountColumns =
    "SELECT id, battle_name, balance, coalesce(pay_number, ''), coalesce(holder_name, ''), coalesce(current_group, 0), "
    "last_robbed_ms FROM accounts ";

Account ReadAccount(const Query& query) {
    Account account;
    account.id = query.Int(0);
    account.battleName = query.Text(1);
    account.balance = int32_t(query.Int(2));
    account.payNumber = query.Text(3);
    account.holderName = query.Text(4);
    account.currentGroup = query.Int(5);
    account.lastRobbedMs = query.Int(6);
    return account;
}

}  // namespace

// The plain token leaves only through the returned struct; the database gets its hash.
StartedAccount StartAccount(Connection& db, std::string_view uuid, int64_t nowMs) {
    StartedAccount started;
    started.token = Random::Token();
    std::string hash = TokenHash(started.token);
    int64_t id = 0;
    {
        Query find = db.Prepare("SELECT id FROM accounts WHERE uuid = ?");
        find.Bind(1, uuid);
        if (find.Step()) id = find.Int(0);
    }
    // An id of 0 means that no row was found. The name is built from the new id, so the row is
    // inserted with an empty name and updated afterwards: id 42 becomes 玩家100042.
    if (id == 0) {
        // Two starts of a new uuid at once: the second loses the race for the unique uuid and runs again.
        id = db.Prepare(
                   "INSERT INTO accounts (uuid, token_hash, battle_name, created_ms, started_ms) VALUES (?, ?, '', ?, ?) "
                   "RETURNING id")
                 .Bind(1, uuid)
                 .Bind(2, hash)
                 .Bind(3, nowMs)
                 .Bind(4, nowMs)
                 .RunForInt();
        // The player's name in battles: short, stable, and says nothing about the device.
        db.Prepare("UPDATE accounts SET battle_name = ? WHERE id = ?")
            .Bind(1, "玩家" + std::to_string(100000 + id))
            .Bind(2, id)
            .Run();
        started.newUser = true;
    } else {
        db.LockAccount(id);
        // Overwriting the hash is what ends the previous token, as each account has room for just
        // one.
        db.Prepare("UPDATE accounts SET token_hash = ?, started_ms = ? WHERE id = ?")
            .Bind(1, hash)
            .Bind(2, nowMs)
            .Bind(3, id)
            .Run();
    }
    // Read back after the writes, so that a new account carries its battle name.
    started.account = LoadAccount(db, id);
    return started;
}

std::optional<Account> FindAccountByToken(Connection& db, std::string_view token) {
    // An oversized token is turned away before it costs a hash and a query.
    if (token.empty() || token.size() > 256) return std::nullopt;
    static const std::string sql = std::string(kAccountColumns) + "WHERE token_hash = ?";
    Query query = db.Prepare(sql.c_str());
    query.Bind(1, TokenHash(token));
    if (!query.Step()) return std::nullopt;
    return ReadAccount(query);
}

// Meant for ids already known to exist: a missing row is an error here, not an empty result.
Account LoadAccount(Connection& db, int64_t accountId) {
    static const std::string sql = std::string(kAccountColumns) + "WHERE id = ?";
    Query query = db.Prepare(sql.c_str());
    query.Bind(1, accountId);
    if (!query.Step()) throw StorageError("account " + std::to_string(accountId) + " is gone");
    return ReadAccount(query);
}

// The balance and its ledger row must be written in one transaction, or the ledger would no longer
// add up to the balance. An amount of 0 leaves no trace in either.
void ChangeBalance(Connection& db, int64_t accountId, int64_t amount, std::string_view kind, int64_t ref,
                   int64_t nowMs) {
    if (amount == 0) return;
    db.Prepare("UPDATE accounts SET balance = balance + ? WHERE id = ?").Bind(1, amount).Bind(2, accountId).Run();
    db.Prepare("INSERT INTO ledger (account_id, amount, kind, ref, time_ms) VALUES (?, ?, ?, ?, ?)")
        .Bind(1, accountId)
        .Bind(2, amount)
        .Bind(3, kind)
        .Bind(4, ref)
        .Bind(5, nowMs)
        .Run();
}

int32_t WithdrawalStatus(Connection& db, int64_t accountId) {
    Query query = db.Prepare("SELECT status FROM withdrawals WHERE account_id = ? ORDER BY id DESC LIMIT 1");
    query.Bind(1, accountId);
    return query.Step() ? int32_t(query.Int(0)) : 0;
}

// At offset 480, 57600000 ms (16:00 UTC) is local midnight and gives day 1.
int64_t DayOf(int64_t ms, int32_t utcOffsetMinutes) {
    int64_t local = ms + int64_t(utcOffsetMinutes) * 60000;
    int64_t day = local / 86400000;
    // Division rounds toward zero, so times before 1970 need a step down: local -1 divides to 0
    // but belongs to day -1.
    if (local % 86400000 < 0) --day;
    return day;
}

}  // namespace refserver
