#pragma once
// What the server can do against account farming within the protocol: it cannot tell a real device from a
// script, but it can slow account starts down and keep a record of what changed under an account before its
// first withdrawal, so that the operator reviews such withdrawals before paying (server/README.md).

#include "server/ServerConfig.h"
#include "server/Database.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace refserver {

// Account starts per device uuid and per source address, as token buckets refilled evenly over the hour.
// Kept in memory: a restart forgets them, which only lets a few more starts through.
class StartLimiter {
public:
    explicit StartLimiter(const StartLimits& limits) : limits_(limits) {}

    // True, and counted, when both the uuid and the address (skipped when empty) have a start left.
    bool Allow(std::string_view uuid, std::string_view address, int64_t nowMs);

private:
    struct Bucket {
        double tokens = 0;
        int64_t updatedMs = 0;
    };
    struct Buckets {
        std::unordered_map<std::string, Bucket> byKey;
        int64_t prunedMs = 0;
    };
    // The bucket of `key` refilled to `nowMs`.
    static Bucket& Refill(Buckets& buckets, std::string_view key, int32_t perHour, int64_t nowMs);
    static void Prune(Buckets& buckets, int32_t perHour, int64_t nowMs);

    const StartLimits& limits_;
    std::mutex mutex_;
    Buckets byUuid_;
    Buckets byAddress_;
};

// What a start says about the device and where it comes from.
struct DeviceRecord {
    std::string_view macAddress;
    std::string_view advertisingId;
    std::string_view address;  // source address; "" when unknown
};

// Compares a start with what the account last had and, while the account has made no withdrawal, records each
// change (of the device record, or of the source address) in account_changes; then keeps the new values.
// Call inside the start's write transaction.
void NoteDevice(Connection& db, int64_t accountId, const DeviceRecord& device, bool newAccount, int64_t nowMs);

// The review note of an account for the withdrawal list: its recorded changes and the other accounts that
// last started from its address; "" when there is nothing to review.
std::string ReviewNote(Connection& db, int64_t accountId);

}  // namespace refserver
