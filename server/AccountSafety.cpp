/*
 * Slows account starts down in memory and keeps a record in the database of what changed under an
 * account. Allow runs under one mutex and works on two maps of token buckets, pruning, refilling
 * and then charging them. NoteDevice compares a start with the stored account row, adds to
 * account_changes and then overwrites the row. ReviewNote later turns those records into text. The
 * limiter and the two database functions share no state.
 */
#include "server/AccountSafety.h"

#include <algorithm>

namespace refserver {
namespace {

constexpr double kHourMs = 3600000.0;
// Buckets kept before the full ones are dropped (a full bucket is the same as none).
constexpr std::size_t kPruneAt = 100000;

}  // namespace

// A key seen for the first time gets a full bucket. The returned reference survives later
// insertions into the unordered_map but not the erasure of its entry, so Allow prunes a map before
// it refills from it.
StartLimiter::Bucket& StartLimiter::Refill(Buckets& buckets, std::string_view key, int32_t perHour, int64_t nowMs) {
    auto [it, added] = buckets.byKey.try_emplace(std::string(key));
    Bucket& bucket = it->second;
    if (added) {
        bucket.tokens = perHour;
    } else if (nowMs > bucket.updatedMs) {
        // With perHour 60, a bucket of 2.5 tokens gains 30000 * 60 / 3600000 = 0.5 in 30 seconds
        // and holds 3. The cap at perHour keeps a long idle time from saving up more than one
        // hour's starts.
        bucket.tokens = std::min(double(perHour), bucket.tokens + double(nowMs - bucket.updatedMs) * perHour / kHourMs);
    }
    // The stamp does not move back when nowMs is earlier than the last one; otherwise the same
    // span would be credited twice.
    bucket.updatedMs = std::max(bucket.updatedMs, nowMs);
    return bucket;
}

void StartLimiter::Prune(Buckets& buckets, int32_t perHour, int64_t nowMs) {
    // At most once a minute, so that many live buckets do not make every start walk them all.
    if (buckets.byKey.size() < kPruneAt || nowMs - buckets.prunedMs < 60000) return;
    buckets.prunedMs = nowMs;
    for (auto it = buckets.byKey.begin(); it != buckets.byKey.end();) {
        // Works out the refill without storing it. With perHour 10, a bucket left at 4 tokens
        // counts as full after 36 minutes.
        bool full = it->second.tokens + double(nowMs - it->second.updatedMs) * perHour / kHourMs >= perHour;
        it = full ? buckets.byKey.erase(it) : std::next(it);
    }
}

// A limit of zero or less switches that check off and leaves its pointer null, so nothing is
// charged for it.
bool StartLimiter::Allow(std::string_view uuid, std::string_view address, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    Bucket* byUuid = nullptr;
    Bucket* byAddress = nullptr;
    if (limits_.perUuidPerHour > 0) {
        Prune(byUuid_, limits_.perUuidPerHour, nowMs);
        byUuid = &Refill(byUuid_, uuid, limits_.perUuidPerHour, nowMs);
        // Refusing here leaves the address bucket untouched. The fraction below 1 stays in the
        // bucket and goes on growing, so refused tries do not delay the next start.
        if (byUuid->tokens < 1) return false;
    }
    if (limits_.perAddressPerHour > 0 && !address.empty()) {
        Prune(byAddress_, limits_.perAddressPerHour, nowMs);
        byAddress = &Refill(byAddress_, address, limits_.perAddressPerHour, nowMs);
        if (byAddress->tokens < 1) return false;
    }
    // Only a start that goes through is counted, against both.
    if (byUuid) byUuid->tokens -= 1;
    if (byAddress) byAddress->tokens -= 1;
    return true;
}

// The old values must be read before the UPDATE at the end, which replaces them.
void NoteDevice(Connection& db, int64_t accountId, const DeviceRecord& device, bool newAccount, int64_t nowMs) {
    std::string mac, advertisingId, address;
    {
        Query query = db.Prepare("SELECT mac_address, advertising_id, last_address FROM accounts WHERE id = ?");
        query.Bind(1, accountId);
        if (query.Step()) {
            mac = query.Text(0);
            advertisingId = query.Text(1);
            address = query.Text(2);
        }
    }
    bool withdrawn = false;
    {
        // One withdrawal of whatever status, even a failed one, ends the recording.
        Query query = db.Prepare("SELECT 1 FROM withdrawals WHERE account_id = ? LIMIT 1");
        query.Bind(1, accountId);
        withdrawn = query.Step();
    }
    auto note = [&](const char* what, const std::string& before, std::string_view now) {
        // Nothing known before (a new account, or one from before these records) is no change.
        if (newAccount || withdrawn || before.empty() || before == now) return;
        db.Prepare("INSERT INTO account_changes (account_id, what, before, after, time_ms) VALUES (?, ?, ?, ?, ?)")
            .Bind(1, accountId)
            .Bind(2, what)
            .Bind(3, before)
            .Bind(4, now)
            .Bind(5, nowMs)
            .Run();
    };
    // With both stored ids empty the old value must be an empty string, since the joining space
    // alone would look like a known device.
    note("device", mac.empty() && advertisingId.empty() ? std::string() : mac + " " + advertisingId,
         std::string(device.macAddress) + " " + std::string(device.advertisingId));
    if (!device.address.empty()) note("address", address, device.address);
    // An unknown source address keeps the stored one, so the next known address is compared with
    // the last one really seen.
    db.Prepare("UPDATE accounts SET mac_address = ?, advertising_id = ?, last_address = ? WHERE id = ?")
        .Bind(1, device.macAddress)
        .Bind(2, device.advertisingId)
        .Bind(3, device.address.empty() ? std::string_view(address) : device.address)
        .Bind(4, accountId)
        .Run();
}

// Parts are joined with commas, as in "address changed 1x, device changed 2x, address shared with
// 3 accounts"; ORDER BY keeps their order stable.
std::string ReviewNote(Connection& db, int64_t accountId) {
    std::string note;
    auto add = [&](const std::string& part) { note += (note.empty() ? "" : ", ") + part; };
    {
        Query query = db.Prepare("SELECT what, count(*) FROM account_changes WHERE account_id = ? GROUP BY what ORDER BY what");
        query.Bind(1, accountId);
        while (query.Step()) add(query.Text(0) + " changed " + std::to_string(query.Int(1)) + "x");
    }
    {
        // Accounts without a known address are left out, or they would all count as sharing the
        // empty one.
        Query query = db.Prepare(
            "SELECT count(*) FROM accounts o, accounts a WHERE a.id = ? AND a.last_address != '' "
            "AND o.last_address = a.last_address AND o.id != a.id");
        query.Bind(1, accountId);
        if (query.Step() && query.Int(0) > 0) add("address shared with " + std::to_string(query.Int(0)) + " accounts");
    }
    return note;
}

}  // namespace refserver
