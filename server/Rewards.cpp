// Account start, red packets and withdrawals.
#include "server/Rules.h"

#include "backend/protocol/ReplyRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace refserver {

using ThirdInnerSdk::BaseResponseInfo;
using ThirdInnerSdk::ErrorPackage;
using ThirdInnerSdk::HttpPackage;
using ThirdInnerSdk::SuccessPackage;

namespace {

// `sql` must take the account as its first parameter and the day as its second, and give one
// count.
int32_t CountToday(Connection& db, const char* sql, int64_t accountId, int64_t day) {
    Query query = db.Prepare(sql);
    query.Bind(1, accountId).Bind(2, day);
    return query.Step() ? int32_t(query.Int(0)) : 0;
}

int32_t PacketsCreditedToday(RuleContext& ctx, int64_t accountId) {
    return CountToday(ctx.db, "SELECT count(*) FROM red_packets WHERE account_id = ? AND credited_day = ?", accountId,
                      ctx.Today());
}

// `id` 0 means that no packet is waiting.
struct Pending {
    int64_t id = 0;
    int32_t amount = 0;
};

// An account has at most one uncredited packet, because QueryReward adds one only after finding
// none under the account lock.
Pending PendingPacket(Connection& db, int64_t accountId) {
    Query query = db.Prepare("SELECT id, amount FROM red_packets WHERE account_id = ? AND credited = 0");
    query.Bind(1, accountId);
    Pending pending;
    if (query.Step()) pending = {query.Int(0), int32_t(query.Int(1))};
    return pending;
}

// Reads the account again instead of taking a figure from the caller, so the total includes
// changes made earlier in the same transaction.
BaseResponseInfo Balance(Connection& db, int64_t accountId, int32_t credit, std::string text) {
    BaseResponseInfo reply;
    reply.total = LoadAccount(db, accountId).balance;
    reply.credit = credit;
    reply.status = WithdrawalStatus(db, accountId);
    reply.text = std::move(text);
    return reply;
}

// "VP20240131" + the withdrawal id: readable by support, unique by construction.
std::string OrderNumber(int64_t day, int64_t id) {
    // Civil date of a day number (days since 1970-01-01), after H. Hinnant's algorithm.
    int64_t z = day + 719468;
    // An era is 400 years, or 146097 days; the adjustment rounds negative days down. Day 19753
    // gives z 739221, era 5 and day 8736 of that era.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Years here start in March, which puts the leap day last. Continuing the example: year 23 of
    // the era, day 336, month index 10, so day 31, month 1. January and February belong to the
    // next civil year, hence 2024-01-31.
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    int64_t y = yoe + era * 400 + (m <= 2);
    char text[96];
    // An id is padded to eight digits and never cut: withdrawal 42 on that day is
    // "VP2024013100000042".
    std::snprintf(text, sizeof text, "VP%04lld%02lld%02lld%08lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(id));
    return text;
}

}  // namespace

// The sign is printed apart because -5 / 100 is 0 and would lose it: -5 gives "-0.05元", 1234 gives
// "12.34元".
std::string MoneyText(int64_t hundredths) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld.%02lld元", hundredths < 0 ? "-" : "",
                  static_cast<long long>(std::llabs(hundredths) / 100), static_cast<long long>(std::llabs(hundredths) % 100));
    return text;
}

HttpPackage StartUser(RuleContext& outer, const ThirdInnerSdk::PostUserInfo& request, int64_t* accountId) {
    // Checked before the transaction, so a refused start costs no database work. Without a
    // `starts` object there is no limit.
    if (outer.starts && !outer.starts->Allow(request.uuid, outer.peer, outer.nowMs)) {
        return ErrorPackage(kCodeRefused, "登录太频繁，请稍后再试");
    }
    return InWriteTransaction(outer, [&](RuleContext& ctx) {
        StartedAccount started = StartAccount(ctx.db, request.uuid, ctx.nowMs);
        NoteDevice(ctx.db, started.account.id, DeviceRecord{request.macAddress, request.advertisingId, ctx.peer},
                   started.newUser, ctx.nowMs);
        const Account& account = started.account;
        const Economy& economy = ctx.economy;

        ThirdInnerSdk::UserAccountSettings reply;
        reply.id = int32_t(account.id);
        reply.token = started.token;
        reply.newUser = started.newUser;
        reply.total = account.balance;
        // The wheel fields carry the red packet limit and the packets credited today; one still
        // waiting is not counted.
        reply.wheelMax = economy.reward.dailyMax;
        reply.wheelCount = PacketsCreditedToday(ctx, account.id);
        int32_t battlesToday =
            CountToday(ctx.db, "SELECT count(*) FROM battle_events WHERE account_id = ? AND day = ?", account.id, ctx.Today());
        reply.videoMax = economy.battle.videoCount;
        // Only battles past `dayCount` count here: with a dayCount of 10, 13 battles give 3 and 7
        // give 0.
        reply.videoCount = std::max(0, battlesToday - economy.battle.dayCount);
        {
            // Counts the account's withdrawals of every status and day.
            Query query = ctx.db.Prepare("SELECT count(*) FROM withdrawals WHERE account_id = ?");
            query.Bind(1, account.id);
            reply.bonusCount = query.Step() ? int32_t(query.Int(0)) : 0;
        }
        reply.bonusMax = 0;
        reply.status = WithdrawalStatus(ctx.db, account.id);
        reply.redraw = economy.redraw.threshold;
        *accountId = account.id;
        return SuccessPackage(reply);
    });
}

// Shows the waiting packet or makes one, and pays nothing. Asking again returns the same stored
// amount, so a player cannot draw until a better one comes; PerformReward credits it.
HttpPackage QueryReward(RuleContext& outer, int64_t accountId) {
    return InWriteTransaction(outer, [&](RuleContext& ctx) {
        // Taken before looking for a packet: two requests at once would otherwise both find none
        // and both insert.
        ctx.db.LockAccount(accountId);
        Pending pending = PendingPacket(ctx.db, accountId);
        if (pending.id == 0) {
            const RewardRules& rules = ctx.economy.reward;
            // A limit of 0 or less means none. The test applies to new packets only, so one made
            // earlier is still shown after the limit is reached.
            if (rules.dailyMax > 0 && PacketsCreditedToday(ctx, accountId) >= rules.dailyMax) {
                return ErrorPackage(kCodeRefused, "今日红包已领完，明天再来吧");
            }
            bool first = true;
            {
                Query any = ctx.db.Prepare("SELECT 1 FROM red_packets WHERE account_id = ? LIMIT 1");
                any.Bind(1, accountId);
                // Looks for a packet of any state, so the fixed first amount is given once per
                // account.
                first = !any.Step();
            }
            pending.amount = int32_t(first ? rules.firstAmount : ctx.random.Between(rules.minAmount, rules.maxAmount));
            ctx.db.Prepare("INSERT INTO red_packets (account_id, amount, created_ms) VALUES (?, ?, ?)")
                .Bind(1, accountId)
                .Bind(2, pending.amount)
                .Bind(3, ctx.nowMs)
                .Run();
        }
        // `credit` here is the amount on offer; the total beside it does not include it yet.
        return SuccessPackage(Balance(ctx.db, accountId, pending.amount, ""));
    });
}

// Moves the waiting packet into the balance. Marking and paying share one transaction, so neither
// is kept without the other.
HttpPackage PerformReward(RuleContext& outer, int64_t accountId) {
    return InWriteTransaction(outer, [&](RuleContext& ctx) {
        ctx.db.LockAccount(accountId);
        Pending pending = PendingPacket(ctx.db, accountId);
        int32_t credited = 0;
        if (pending.id != 0) {
            // The day stored is that of crediting, not of creation, and the daily limit counts by
            // it.
            ctx.db.Prepare("UPDATE red_packets SET credited = 1, credited_ms = ?, credited_day = ? WHERE id = ? AND credited = 0")
                .Bind(1, ctx.nowMs)
                .Bind(2, ctx.Today())
                .Bind(3, pending.id)
                .Run();
            // Pays only if this update turned the packet from 0 to 1. The count must be read here,
            // before ChangeBalance can run statements that replace it.
            if (ctx.db.Changes() == 1) {
                ChangeBalance(ctx.db, accountId, pending.amount, "red_packet", pending.id, ctx.nowMs);
                credited = pending.amount;
            }
        }
        // A repeat (no packet pending) credits nothing and tells the balance as it is.
        return SuccessPackage(Balance(ctx.db, accountId, credited, ""));
    });
}

// Files a withdrawal of exactly the threshold. The refusals come before the first write and answer
// as a success package with credit 0 and the reason as text, so a refused request changes nothing.
HttpPackage PerformRedraw(RuleContext& outer, int64_t accountId, const ThirdInnerSdk::PostRedrawInfo& request) {
    return InWriteTransaction(outer, [&](RuleContext& ctx) {
        // Held from the checks to the deduction, so two requests at once cannot both pass on the
        // same balance.
        ctx.db.LockAccount(accountId);
        Account account = LoadAccount(ctx.db, accountId);
        int32_t threshold = ctx.economy.redraw.threshold;
        auto refuse = [&](std::string text) { return SuccessPackage(Balance(ctx.db, accountId, 0, std::move(text))); };
        if (WithdrawalStatus(ctx.db, accountId) == kRedrawUnderReview) return refuse("你有一笔提现正在审核中，请耐心等待");
        bool bound = !account.payNumber.empty();
        // Once bound, the pay number and the holder's name must both match; the phone number is
        // stored but not compared.
        if (bound && (account.payNumber != request.payNumber || account.holderName != request.name)) {
            return refuse("提现账号已绑定，不可更改");
        }
        // The balance may equal the threshold. With 5000 and a threshold of 3000, 3000 is
        // withdrawn and 2000 stays.
        if (account.balance < threshold) return refuse("余额满" + MoneyText(threshold) + "可提现");

        int64_t withdrawal =
            ctx.db
                .Prepare("INSERT INTO withdrawals (account_id, amount, status, pay_number, phone_number, holder_name, "
                         "created_ms, updated_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
                .Bind(1, accountId)
                .Bind(2, threshold)
                .Bind(3, kRedrawUnderReview)
                .Bind(4, request.payNumber)
                .Bind(5, request.phoneNumber)
                .Bind(6, request.name)
                .Bind(7, ctx.nowMs)
                .Bind(8, ctx.nowMs)
                .RunForInt();
        // The order number contains the row's id, which exists only after the insert, hence the
        // second statement.
        ctx.db.Prepare("UPDATE withdrawals SET order_no = ? WHERE id = ?")
            .Bind(1, OrderNumber(ctx.Today(), withdrawal))
            .Bind(2, withdrawal)
            .Run();
        // The first accepted withdrawal binds the account to its payee; a refused one never gets
        // this far.
        if (!bound) {
            ctx.db.Prepare("UPDATE accounts SET pay_number = ?, holder_name = ? WHERE id = ?")
                .Bind(1, request.payNumber)
                .Bind(2, request.name)
                .Bind(3, accountId)
                .Run();
        }
        // Taken off when the request is filed, not when it is approved, so money under review
        // cannot be spent again. The cast comes before the minus to negate in 64 bits.
        ChangeBalance(ctx.db, accountId, -int64_t(threshold), "withdrawal", withdrawal, ctx.nowMs);
        return SuccessPackage(Balance(ctx.db, accountId, 0, "提现申请已提交，正在审核中"));
    });
}

// Newest first by id, 100 at most; an account without withdrawals gets an empty list as a success.
HttpPackage RedrawHistory(RuleContext& ctx, int64_t accountId) {
    Transaction transaction(ctx.db, Transaction::Kind::Read);
    std::vector<ThirdInnerSdk::RedrawHistoryData> history;
    Query query = ctx.db.Prepare(
        "SELECT order_no, created_ms FROM withdrawals WHERE account_id = ? ORDER BY id DESC LIMIT 100");
    query.Bind(1, accountId);
    while (query.Step()) history.push_back({query.Text(0), query.Int(1)});
    return SuccessPackage(history);
}

}  // namespace refserver
