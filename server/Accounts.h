#pragma once
// Accounts by device uuid, access tokens (only their SHA-256 is stored), the ledger of balance changes.

#include "server/Random.h"
#include "server/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace refserver {

struct Account {
    int64_t id = 0;
    std::string battleName;
    int32_t balance = 0;
    std::string payNumber;   // bound by the first withdrawal; empty before
    std::string holderName;  // likewise
    int64_t currentGroup = 0;  // 0 = none
    int64_t lastRobbedMs = 0;
};

struct StartedAccount {
    Account account;
    std::string token;  // fresh at every start; the old one stops working
    bool newUser = false;
};

// Finds or creates the account of `uuid` and gives it a new token. Call inside a write transaction.
StartedAccount StartAccount(Connection& db, std::string_view uuid, int64_t nowMs);
// The account whose current token is `token`; nullopt for an empty or unknown token.
std::optional<Account> FindAccountByToken(Connection& db, std::string_view token);
Account LoadAccount(Connection& db, int64_t accountId);

// Adds `amount` (negative takes) to the balance and records it in the ledger, in the caller's transaction.
// Throws StorageError when the balance would fall below zero.
void ChangeBalance(Connection& db, int64_t accountId, int64_t amount, std::string_view kind, int64_t ref,
                   int64_t nowMs);

// Status of the account's latest withdrawal (BaseConfig values), 0 when it has none.
int32_t WithdrawalStatus(Connection& db, int64_t accountId);

// The day number of a time, days starting at local midnight of the given offset.
int64_t DayOf(int64_t ms, int32_t utcOffsetMinutes);

}  // namespace refserver
