// Battles: opponent groups decided when made, fights checked against them, heartbeats that may rob,
// revenge lists and histories.
#include "server/Rules.h"

#include "backend/protocol/ReplyRecords.h"

#include <algorithm>
#include <set>

namespace refserver {

using ThirdInnerSdk::ErrorPackage;
using ThirdInnerSdk::HttpPackage;
using ThirdInnerSdk::SuccessPackage;

namespace {

// Used when the configuration lists no names. A group larger than these sixteen still gets
// distinct names, because MakeGroup adds number suffixes.
const std::vector<std::string> kDefaultNames = {
    "快乐小熊", "星空漫步", "糖果猫", "追风少年", "月光宝盒", "柠檬不酸", "小鱼儿", "大白兔",
    "开心果",   "向日葵",   "夏天的风", "奶茶控", "小确幸",   "云朵朵",   "彩虹糖", "橘子汽水",
};

// Returns a reference, not a copy, so the result is valid only as long as the rules it came from.
// It is never empty, which PickName relies on.
const std::vector<std::string>& Names(const BattleRules& rules) {
    return rules.names.empty() ? kDefaultNames : rules.names;
}

// The upper bound is the last index, so a list of 16 names draws from 0 to 15. Repeated calls may
// return the same name; callers that need distinct names must check for themselves.
std::string PickName(RuleContext& ctx) {
    const std::vector<std::string>& names = Names(ctx.economy.battle);
    return names[std::size_t(ctx.random.Between(0, int64_t(names.size()) - 1))];
}

// Counts both kinds of fight, since RecordFight writes a row for each. Being robbed writes to the
// revenge table instead and uses up nothing here.
int32_t BattlesToday(RuleContext& ctx, int64_t accountId) {
    Query query = ctx.db.Prepare("SELECT count(*) FROM battle_events WHERE account_id = ? AND day = ?");
    query.Bind(1, accountId).Bind(2, ctx.Today());
    return query.Step() ? int32_t(query.Int(0)) : 0;
}

// A group is fresh on the day it was made and within its lifetime (when one is set).
bool GroupFresh(RuleContext& ctx, int64_t groupId) {
    // An account whose current group is 0 has none, so no query is needed.
    if (groupId == 0) return false;
    Query query = ctx.db.Prepare("SELECT day, created_ms FROM battle_groups WHERE id = ?");
    query.Bind(1, groupId);
    // The day is tested before the age: a group made a minute before the day changes is stale
    // right after, however long its lifetime.
    if (!query.Step() || query.Int(0) != ctx.Today()) return false;
    int64_t lifetime = ctx.economy.battle.groupLifetimeS;
    // A lifetime of zero or less leaves only the day limit. With 600 seconds, a group aged 599999
    // ms is fresh and one aged 600000 ms is not.
    return lifetime <= 0 || ctx.nowMs - query.Int(1) < lifetime * 1000;
}

// The account's group is kept while it is fresh and still has a rob to win: the game keeps its rows
// while it holds a group and only takes the new signature.
bool GroupStillCurrent(RuleContext& ctx, int64_t groupId) {
    if (!GroupFresh(ctx, groupId)) return false;
    Query open = ctx.db.Prepare("SELECT 1 FROM battle_rows WHERE group_id = ? AND result = 1 AND fought = 0 LIMIT 1");
    open.Bind(1, groupId);
    // Lost rows do not keep a group alive. One that drew no winning row, or whose winning rows are
    // all fought, is replaced at the next BattleGroup call.
    return open.Step();
}

// Must run inside a write transaction with the account locked, as BattleGroup does, because it
// inserts the group and its rows and then repoints the account. Rows of earlier groups stay in the
// tables.
int64_t MakeGroup(RuleContext& ctx, int64_t accountId) {
    const BattleRules& rules = ctx.economy.battle;
    int64_t sig = 0;
    // Draws until no stored group, of this account or another, has the signature. The query goes
    // out of scope on each pass, which frees the cached statement for the next one.
    for (;;) {
        sig = ctx.random.Signature();
        Query taken = ctx.db.Prepare("SELECT 1 FROM battle_groups WHERE sig = ?");
        taken.Bind(1, sig);
        if (!taken.Step()) break;
    }
    int64_t group =
        ctx.db.Prepare("INSERT INTO battle_groups (account_id, sig, created_ms, day) VALUES (?, ?, ?, ?) RETURNING id")
            .Bind(1, accountId)
            .Bind(2, sig)
            .Bind(3, ctx.nowMs)
            .Bind(4, ctx.Today())
            .RunForInt();

    // Names must be unique within a group because Fight finds the opponent's row by group and name
    // alone.
    std::set<std::string> used;
    for (int32_t slot = 0; slot < rules.groupSize; ++slot) {
        std::string name = PickName(ctx);
        // On a clash a new name is drawn and given a rising number, first 2, then 3 and so on. The
        // growing suffix lets the loop end even when every plain name is taken.
        for (int suffix = 2; used.count(name); ++suffix) name = PickName(ctx) + std::to_string(suffix);
        used.insert(name);
        int64_t total = ctx.random.Between(rules.opponentTotalMin, rules.opponentTotalMax);
        // An opponent cannot lose more than their total: with a total of 500 and a draw of 800,
        // the credit is 500.
        int64_t credit = std::min(total, ctx.random.Between(rules.creditMin, rules.creditMax));
        ctx.db.Prepare("INSERT INTO battle_rows (group_id, slot, name, total, credit, result) VALUES (?, ?, ?, ?, ?, ?)")
            .Bind(1, group)
            .Bind(2, slot)
            .Bind(3, name)
            .Bind(4, total)
            .Bind(5, credit)
            .Bind(6, ctx.random.Chance(rules.winChance) ? 1 : 0)
            .Run();
    }
    // From here on Fight compares signatures with this group, so requests carrying an older
    // group's signature are refused.
    ctx.db.Prepare("UPDATE accounts SET current_group = ? WHERE id = ?").Bind(1, group).Bind(2, accountId).Run();
    return group;
}

// Reads the balance from the database again, so call it after ChangeBalance; the Account loaded
// earlier still holds the old balance.
ThirdInnerSdk::BattleResult Result(RuleContext& ctx, int64_t accountId, int32_t status, int32_t credit) {
    ThirdInnerSdk::BattleResult result;
    result.status = status;
    result.total = LoadAccount(ctx.db, accountId).balance;
    result.credit = credit;
    return result;
}

// The returned id is passed to ChangeBalance, tying the balance change to this event. The row also
// counts towards the daily limit and shows up in the history.
int64_t RecordFight(RuleContext& ctx, int64_t accountId, int32_t type, const std::string& name, int32_t credit) {
    return ctx.db
        .Prepare("INSERT INTO battle_events (account_id, type, name, credit, time_ms, day) VALUES (?, ?, ?, ?, ?, ?) "
                 "RETURNING id")
        .Bind(1, accountId)
        .Bind(2, type)
        .Bind(3, name)
        .Bind(4, credit)
        .Bind(5, ctx.nowMs)
        .Bind(6, ctx.Today())
        .RunForInt();
}

// The outcome was settled when the group was made, so this only checks the request against the
// stored row. BattleStart has already locked the account and checked the daily limit.
HttpPackage Fight(RuleContext& ctx, const Account& account, const ThirdInnerSdk::PostBattleStart& request) {
    if (!GroupFresh(ctx, account.currentGroup)) return ErrorPackage(kCodeRefused, "对手已更新，请刷新后再抢");
    {
        Query group = ctx.db.Prepare("SELECT sig FROM battle_groups WHERE id = ?");
        group.Bind(1, account.currentGroup);
        if (!group.Step() || group.Int(0) != request.sig) return ErrorPackage(kCodeRefused, "对手已更新，请刷新后再抢");
    }
    int64_t row = 0;
    int32_t credit = 0, result = 0;
    bool fought = false;
    {
        // The values are copied out so that the query is closed before the same row is updated
        // below.
        Query query = ctx.db.Prepare("SELECT id, credit, result, fought FROM battle_rows WHERE group_id = ? AND name = ?");
        query.Bind(1, account.currentGroup).Bind(2, request.name);
        if (!query.Step()) return ErrorPackage(kCodeRefused, "没有这个对手");
        row = query.Int(0);
        credit = int32_t(query.Int(1));
        result = int32_t(query.Int(2));
        fought = query.Int(3) != 0;
    }
    if (fought) return ErrorPackage(kCodeRefused, "已经和这个对手交过手了");
    // A lost rob is never reported by the game; one that claims money is forged.
    if (result != 1) return ErrorPackage(kCodeRefused, "抢夺失败，没有可抢的金额");
    if (request.credit != credit) return ErrorPackage(kCodeRefused, "抢夺金额不符");

    // The condition on fought makes test and mark one statement: the money is paid only if this
    // request changed the row.
    ctx.db.Prepare("UPDATE battle_rows SET fought = 1 WHERE id = ? AND fought = 0").Bind(1, row).Run();
    if (ctx.db.Changes() != 1) return ErrorPackage(kCodeRefused, "已经和这个对手交过手了");
    int64_t event = RecordFight(ctx, account.id, kBattleFight, request.name, credit);
    ChangeBalance(ctx.db, account.id, credit, "battle_rob", event, ctx.nowMs);
    return SuccessPackage(Result(ctx, account.id, 1, credit));
}

HttpPackage FightBack(RuleContext& ctx, const Account& account, const ThirdInnerSdk::PostBattleStart& request) {
    // The signature is not checked here: a fight back may start while the game holds no group.
    int64_t entry = 0;
    int32_t gained = 0, backResult = 0;
    bool any = false;
    {
        // Names are drawn at random, so one robber may have several open entries. The claimed
        // amount picks among them, oldest first.
        Query query = ctx.db.Prepare(
            "SELECT id, back_result, back_credit FROM revenge WHERE account_id = ? AND name = ? AND fought_back = 0 "
            "ORDER BY id");
        query.Bind(1, account.id).Bind(2, request.name);
        while (query.Step()) {
            any = true;
            int32_t result = int32_t(query.Int(1));
            // A lost fight back is worth 0 whatever back_credit holds. With open entries won for
            // 30 and 80, a claim of 80 skips the first and settles the second.
            int32_t expected = result == 1 ? int32_t(query.Int(2)) : 0;
            if (expected == request.credit) {
                entry = query.Int(0);
                gained = expected;
                backResult = result;
                break;
            }
        }
    }
    // Two separate refusals: no open entry for this name, or entries whose amounts all differ from
    // the claim.
    if (!any) return ErrorPackage(kCodeRefused, "没有可以反击的记录");
    if (entry == 0) return ErrorPackage(kCodeRefused, "反击金额不符");
    ctx.db.Prepare("UPDATE revenge SET fought_back = 1 WHERE id = ? AND fought_back = 0").Bind(1, entry).Run();
    if (ctx.db.Changes() != 1) return ErrorPackage(kCodeRefused, "没有可以反击的记录");
    // A lost fight back is recorded too, with credit 0, so it uses one of the day's battles.
    int64_t event = RecordFight(ctx, account.id, kBattleFightBack, request.name, gained);
    ChangeBalance(ctx.db, account.id, gained, "battle_fight_back", event, ctx.nowMs);
    return SuccessPackage(Result(ctx, account.id, backResult, gained));
}

}  // namespace

HttpPackage BattleHeartbeat(RuleContext& outer, int64_t accountId) {
    const BattleRules& rules = outer.economy.battle;
    ThirdInnerSdk::BattleHeart heart;
    heart.status = kHeartSafe;
    // Roll first: most heartbeats are quiet and need no write transaction.
    if (!outer.random.Chance(rules.robChance)) return SuccessPackage(heart);

    return InWriteTransaction(outer, [&](RuleContext& ctx) {
        ctx.db.LockAccount(accountId);
        Account account = LoadAccount(ctx.db, accountId);
        // Tested under the account lock, so of two simultaneous heartbeats the second sees the
        // time the first stored and stays quiet.
        if (account.balance <= 0 || ctx.nowMs - account.lastRobbedMs < rules.robMinIntervalS * 1000) {
            return SuccessPackage(heart);
        }
        // Capped at the balance so a robbery cannot push it below zero: with 30 left and a draw of
        // 50, 30 is taken.
        int32_t amount = int32_t(std::min<int64_t>(account.balance, ctx.random.Between(rules.robMin, rules.robMax)));
        std::string robber = PickName(ctx);
        // Whether a fight back will win is decided now and only looked up by FightBack. A win
        // returns exactly the amount stolen.
        int64_t entry =
            ctx.db.Prepare("INSERT INTO revenge (account_id, name, credit, time_ms, back_result, back_credit) "
                           "VALUES (?, ?, ?, ?, ?, ?) RETURNING id")
                .Bind(1, accountId)
                .Bind(2, robber)
                .Bind(3, amount)
                .Bind(4, ctx.nowMs)
                .Bind(5, ctx.random.Chance(rules.revengeWinChance) ? 1 : 0)
                .Bind(6, amount)
                .RunForInt();
        ChangeBalance(ctx.db, accountId, -int64_t(amount), "robbed", entry, ctx.nowMs);
        ctx.db.Prepare("UPDATE accounts SET last_robbed_ms = ? WHERE id = ?").Bind(1, ctx.nowMs).Bind(2, accountId).Run();

        heart.status = kHeartRobbed;
        heart.name = robber;
        heart.credit = amount;
        return SuccessPackage(heart);
    });
}

HttpPackage BattleGroup(RuleContext& outer, int64_t accountId) {
    return InWriteTransaction(outer, [&](RuleContext& ctx) {
        ctx.db.LockAccount(accountId);
        Account account = LoadAccount(ctx.db, accountId);
        // MakeGroup changes the database but not the loaded account, so the code below must use
        // this id and not account.currentGroup.
        int64_t group = GroupStillCurrent(ctx, account.currentGroup) ? account.currentGroup : MakeGroup(ctx, accountId);

        ThirdInnerSdk::BattleInfos infos;
        infos.id = account.battleName;
        infos.dayCount = ctx.economy.battle.dayCount;
        infos.videoCount = ctx.economy.battle.videoCount;
        {
            Query sig = ctx.db.Prepare("SELECT sig FROM battle_groups WHERE id = ?");
            sig.Bind(1, group);
            if (sig.Step()) infos.sig = sig.Int(0);
        }
        {
            Query rows =
                ctx.db.Prepare("SELECT name, total, credit, result, fought FROM battle_rows WHERE group_id = ? ORDER BY slot");
            rows.Bind(1, group);
            while (rows.Step()) {
                // The game receives each row's outcome and credit in advance; Fight later expects
                // the same credit back.
                infos.list.push_back({rows.Text(0), int32_t(rows.Int(1)), int32_t(rows.Int(2)), int32_t(rows.Int(3)),
                                      rows.Int(4) != 0});
            }
        }
        return SuccessPackage(infos);
    });
}

HttpPackage BattleHistories(RuleContext& ctx, int64_t accountId, bool revengeList) {
    // Both totals and the list come from one consistent view. Nothing is written, so leaving
    // without Commit loses nothing.
    Transaction transaction(ctx.db, Transaction::Kind::Read);
    ThirdInnerSdk::HistoryInfos infos;
    {
        // Lost fight backs have credit 0 and are left out of this total, though they still appear
        // in the list.
        Query count = ctx.db.Prepare("SELECT count(*) FROM battle_events WHERE account_id = ? AND credit > 0");
        count.Bind(1, accountId);
        if (count.Step()) infos.totalBattle = int32_t(count.Int(0));
    }
    {
        Query count = ctx.db.Prepare("SELECT count(*) FROM revenge WHERE account_id = ?");
        count.Bind(1, accountId);
        if (count.Step()) infos.totalRevenge = int32_t(count.Int(0));
    }
    // Limits only the list; the totals above cover all rows.
    int64_t limit = ctx.economy.battle.historyLimit;
    if (revengeList) {
        Query query = ctx.db.Prepare(
            "SELECT name, credit, time_ms, back_result, back_credit, fought_back FROM revenge WHERE account_id = ? "
            "ORDER BY id DESC LIMIT ?");
        query.Bind(1, accountId).Bind(2, limit);
        while (query.Step()) {
            ThirdInnerSdk::HistoryUserInfo entry;
            // An entry changes from robbed to fought back once FightBack has settled it, whether
            // that was won or lost.
            entry.type = query.Int(5) != 0 ? kBattleFightBack : kBattleRobbed;
            entry.name = query.Text(0);
            entry.credit = int32_t(query.Int(1));
            entry.time = query.Int(2);
            entry.backResult = int32_t(query.Int(3));
            entry.backCredit = int32_t(query.Int(4));
            infos.list.push_back(std::move(entry));
        }
    } else {
        Query query = ctx.db.Prepare(
            "SELECT type, name, credit, time_ms FROM battle_events WHERE account_id = ? ORDER BY id DESC LIMIT ?");
        query.Bind(1, accountId).Bind(2, limit);
        while (query.Step()) {
            ThirdInnerSdk::HistoryUserInfo entry;
            entry.type = int32_t(query.Int(0));
            entry.name = query.Text(1);
            entry.credit = int32_t(query.Int(2));
            entry.time = query.Int(3);
            infos.list.push_back(std::move(entry));
        }
    }
    return SuccessPackage(infos);
}

HttpPackage BattleStart(RuleContext& outer, int64_t accountId, const ThirdInnerSdk::PostBattleStart& request) {
    return InWriteTransaction(outer, [&](RuleContext& ctx) {
        // Locking before the count keeps two requests from both taking the last battle of the day.
        ctx.db.LockAccount(accountId);
        Account account = LoadAccount(ctx.db, accountId);
        const BattleRules& rules = ctx.economy.battle;
        // Both kinds of fight share one allowance. With 5 daily and 3 video battles, the eighth
        // passes at a count of 7 and the ninth is refused.
        if (BattlesToday(ctx, accountId) >= rules.dayCount + rules.videoCount) {
            return ErrorPackage(kCodeRefused, "抢夺次数已用尽");
        }
        // Every type other than kBattleFight is handled as a fight back.
        return request.type == kBattleFight ? Fight(ctx, account, request) : FightBack(ctx, account, request);
    });
}

}  // namespace refserver
