#pragma once
// The game rules behind each operation: red packets, withdrawals, battles. Each handler runs its own
// transaction and answers the envelope to send (a reply record, or a refusal with a text). Reads that decide a
// write (a balance, a packet already credited, the day's allowances) are made inside the write transaction.

#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/RequestRecords.h"
#include "server/AccountSafety.h"
#include "server/Accounts.h"
#include "server/Random.h"
#include "server/ServerConfig.h"
#include "server/Storage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace refserver {

// Envelope codes besides 200.
inline constexpr int32_t kCodeBadRequest = 400;
inline constexpr int32_t kCodeBadToken = 401;
inline constexpr int32_t kCodeRefused = 403;
inline constexpr int32_t kCodeServerError = 500;

// Withdrawal statuses (the game's BaseConfig values).
inline constexpr int32_t kRedrawUnderReview = 1;
inline constexpr int32_t kRedrawFinished = 2;
inline constexpr int32_t kRedrawFailed = 3;

// Heartbeat statuses (the game's BattleDefine values) and battle types.
inline constexpr int32_t kHeartSafe = 10;
inline constexpr int32_t kHeartRobbed = 11;
inline constexpr int32_t kBattleFight = 0;
inline constexpr int32_t kBattleRobbed = 1;
inline constexpr int32_t kBattleFightBack = 2;

struct RuleContext {
    Storage& storage;
    Connection& db;
    const Economy& economy;
    Random& random;
    int64_t nowMs;
    StartLimiter* starts = nullptr;  // none: account starts are not limited
    std::string_view peer = {};      // the request's source address; "" when unknown
    bool inWrite = false;            // inside InWriteTransaction, on the connection to write on

    int64_t Today() const { return DayOf(nowMs, economy.dayUtcOffsetMinutes); }
};

// Runs `rule` (HttpPackage(RuleContext&), its context on the connection to write on) as one write transaction:
// its writes are kept when it answers success and undone otherwise, so a refusal writes nothing. Returns once
// they are committed, and the answer waits until they are durable (Service); a failed commit throws, and the
// answer is never sent.
// Inside another InWriteTransaction `rule` runs in it.
template <class Rule>
ThirdInnerSdk::HttpPackage InWriteTransaction(RuleContext& ctx, Rule&& rule) {
    if (ctx.inWrite) return rule(ctx);
    ThirdInnerSdk::HttpPackage reply;
    ctx.storage.WriteForReply(ctx.db, [&](Connection& db) {
        RuleContext inner{ctx.storage, db, ctx.economy, ctx.random, ctx.nowMs, ctx.starts, ctx.peer, true};
        reply = rule(inner);
        return reply.IsSuccess();
    });
    return reply;
}

// "12.34元": the money text of the game's messages.
std::string MoneyText(int64_t hundredths);

ThirdInnerSdk::HttpPackage StartUser(RuleContext& ctx, const ThirdInnerSdk::PostUserInfo& request,
                                     int64_t* accountId);
ThirdInnerSdk::HttpPackage QueryReward(RuleContext& ctx, int64_t accountId);
ThirdInnerSdk::HttpPackage PerformReward(RuleContext& ctx, int64_t accountId);
ThirdInnerSdk::HttpPackage PerformRedraw(RuleContext& ctx, int64_t accountId,
                                         const ThirdInnerSdk::PostRedrawInfo& request);
ThirdInnerSdk::HttpPackage RedrawHistory(RuleContext& ctx, int64_t accountId);

ThirdInnerSdk::HttpPackage BattleHeartbeat(RuleContext& ctx, int64_t accountId);
ThirdInnerSdk::HttpPackage BattleGroup(RuleContext& ctx, int64_t accountId);
ThirdInnerSdk::HttpPackage BattleHistories(RuleContext& ctx, int64_t accountId, bool revengeList);
ThirdInnerSdk::HttpPackage BattleStart(RuleContext& ctx, int64_t accountId,
                                       const ThirdInnerSdk::PostBattleStart& request);

}  // namespace refserver
