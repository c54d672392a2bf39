/*
 * Lets the operator list withdrawals and settle one that is under review. RunAdmin checks the
 * arguments, opens the storage and passes it to List or Settle, whose result becomes the exit
 * status. Settle does its reads and writes inside one storage.Write call, so a failed withdrawal
 * and the return of its amount belong together. Results go to out, refusals and errors to err.
 */
#include "server/Admin.h"

#include "server/AccountSafety.h"
#include "server/Accounts.h"
#include "server/Rules.h"
#include "server/Service.h"
#include "server/Storage.h"

#include <ctime>
#include <ostream>

namespace refserver {
namespace {

const char* StatusName(int64_t status) {
    switch (status) {
        case kRedrawUnderReview: return "under-review";
        case kRedrawFinished: return "finished";
        case kRedrawFailed: return "failed";
        default: return "unknown";
    }
}

// Drops the milliseconds: 90061000 gives "1970-01-02 01:01:01Z". That form takes 20 characters,
// well within the buffer.
std::string UtcText(int64_t ms) {
    std::time_t seconds = std::time_t(ms / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &utc);
    return text;
}

// ReviewNote runs its queries for each row on the same lease while the listing's query is still
// open, because RunAdmin opens the storage with a single connection.
int List(Storage& storage, std::ostream& out) {
    Storage::Lease db = storage.Acquire();
    Query query = db->Prepare(
        "SELECT id, coalesce(order_no, ''), account_id, amount, status, created_ms, pay_number, phone_number, holder_name "
        "FROM withdrawals ORDER BY id DESC");
    out << "id\torder\taccount\tamount\tstatus\tcreated\tpayNumber\tphoneNumber\tname\treview\n";
    while (query.Step()) {
        // The review column flags accounts whose device or address changed before their first withdrawal.
        std::string review = ReviewNote(*db, query.Int(2));
        out << query.Int(0) << '\t' << query.Text(1) << '\t' << query.Int(2) << '\t' << MoneyText(query.Int(3)) << '\t'
            << StatusName(query.Int(4)) << '\t' << UtcText(query.Int(5)) << '\t' << query.Text(6) << '\t'
            << query.Text(7) << '\t' << query.Text(8) << '\t' << (review.empty() ? "-" : "REVIEW: " + review) << '\n';
    }
    return 0;
}

// Each refusal leaves the lambda before its first write and puts the reason in `refused`, which is
// printed after Write has returned.
int Settle(Storage& storage, int64_t id, bool paid, std::ostream& out, std::ostream& err) {
    Storage::Lease lease = storage.Acquire();
    int64_t amount = 0;
    std::string refused;
    storage.Write(*lease, [&](Connection& db) {
        int64_t account = 0, status = 0;
        {
            // This first read only finds out which account to lock. Amount and status are left for
            // the second read, since they could change before the lock is held.
            Query query = db.Prepare("SELECT account_id FROM withdrawals WHERE id = ?");
            query.Bind(1, id);
            if (!query.Step()) {
                refused = "no withdrawal " + std::to_string(id);
                return false;
            }
            account = query.Int(0);
        }
        // The status is read under the account's lock: two operators settling one withdrawal settle it once.
        db.LockAccount(account);
        {
            Query query = db.Prepare("SELECT amount, status FROM withdrawals WHERE id = ?");
            query.Bind(1, id);
            if (!query.Step()) throw StorageError("withdrawal " + std::to_string(id) + " is gone");
            amount = query.Int(0);
            status = query.Int(1);
        }
        // A settled withdrawal cannot be settled again, so running "fail" twice returns the amount
        // once, and "fail" after "finish" returns nothing.
        if (status != kRedrawUnderReview) {
            refused = "withdrawal " + std::to_string(id) + " is " + StatusName(status) + ", not under review";
            return false;
        }
        int64_t now = Service::SystemClock();
        db.Prepare("UPDATE withdrawals SET status = ?, updated_ms = ? WHERE id = ?")
            .Bind(1, paid ? kRedrawFinished : kRedrawFailed)
            .Bind(2, now)
            .Bind(3, id)
            .Run();
        // Uses the same time and transaction as the status change, with the withdrawal's id as the
        // ledger reference. Finishing leaves the balance as it is.
        if (!paid) ChangeBalance(db, account, amount, "withdrawal_returned", id, now);
        return true;
    });
    if (!refused.empty()) {
        err << "vantle-server: " << refused << "\n";
        return 1;
    }
    out << "withdrawal " << id << (paid ? " finished" : " failed; " + MoneyText(amount) + " returned to the balance")
        << "\n";
    return 0;
}

// Takes plain digits only, without sign or spaces. Any 18 digits fit in int64_t, whose largest
// value has 19, so stoll cannot overflow. "0" parses but is refused, as ids must be positive.
bool ParseId(const std::string& text, int64_t& id) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    id = std::stoll(text);
    return id > 0;
}

}  // namespace

int RunAdmin(const ServerConfig& config, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int64_t id = 0;
    // The arguments are checked in full before the storage is opened, so a mistyped command gets
    // the usage text without touching the database.
    bool list = args.size() == 1 && args[0] == "list-withdrawals";
    bool settle = args.size() == 2 && (args[0] == "finish" || args[0] == "fail") && ParseId(args[1], id);
    if (!list && !settle) {
        err << "usage: vantle-server --config FILE admin list-withdrawals | finish ID | fail ID\n";
        return 2;
    }
    try {
        Storage storage(Storage::Target{config.database, config.postgres}, 1);
        return list ? List(storage, out) : Settle(storage, id, args[0] == "finish", out, err);
    } catch (const std::exception& e) {
        // Catches a database that does not open as well as errors thrown inside List or Settle,
        // and reports them with exit status 1.
        err << "vantle-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace refserver
