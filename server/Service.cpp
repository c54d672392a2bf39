#include "server/Service.h"

#include "backend/protocol/OperationTable.h"
#include "engine/core/Log.h"
#include "server/Rules.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

namespace refserver {

using ThirdInnerSdk::ErrorPackage;
using ThirdInnerSdk::HttpPackage;
using ThirdInnerSdk::OPERATION;

namespace {

// What a request may carry: a texts' length limit, so nothing oversized reaches the database.
bool Fits(const std::string& text, std::size_t max) { return text.size() <= max; }

struct BadRequest {
    std::string detail;
};

template <class T>
std::optional<T> ParseRequest(std::string_view plainJson, BadRequest& bad) {
    std::string error;
    std::optional<T> record = ThirdInnerSdk::ParseRecord<T>(plainJson, &error);
    if (!record) bad.detail = error;
    return record;
}

// Which operation a path names: the first row of the operation table with that path. "world/history" is
// shared, and the record's type says which of its two operations a request is (NamedBy below).
std::optional<OPERATION> OperationOfPath(std::string_view path) {
    for (OPERATION op : ThirdInnerSdk::kAllOperations) {
        if (ThirdInnerSdk::OperationPath(op) == path) return op;
    }
    return std::nullopt;
}

// What each request record must satisfy before a rule runs: empty when it may go on, else what is wrong.
std::string Refusal(const ThirdInnerSdk::PostUserInfo& r) {
    if (r.uuid.empty() || !Fits(r.uuid, 128) || !Fits(r.macAddress, 128) || !Fits(r.advertisingId, 128) ||
        !Fits(r.location, 16)) {
        return "uuid must be 1 to 128 bytes, the other texts short";
    }
    return {};
}
std::string Refusal(const ThirdInnerSdk::PostRewardInfo& r) { return Fits(r.lang, 16) ? "" : "lang is too long"; }
std::string Refusal(const ThirdInnerSdk::PostRedrawInfo& r) {
    if (r.payNumber.empty() || r.name.empty() || !Fits(r.payNumber, 64) || !Fits(r.name, 64) ||
        !Fits(r.phoneNumber, 32)) {
        return "payNumber and name are required (at most 64 bytes), phoneNumber at most 32 bytes";
    }
    return {};
}
std::string Refusal(const ThirdInnerSdk::BasePostInfo&) { return {}; }
std::string Refusal(const ThirdInnerSdk::PostBattleHistory& r) {
    return r.type == 0 || r.type == 1 ? "" : "type must be 0 (own history) or 1 (revenge list)";
}
std::string Refusal(const ThirdInnerSdk::PostBattleStart& r) {
    if ((r.type != kBattleFight && r.type != kBattleFightBack) || r.name.empty() || !Fits(r.name, 64) || r.credit < 0)
        return "type must be 0 or 2, name 1 to 64 bytes, credit not negative";
    return {};
}

// The operation a request is, when its path is shared: both battle lists come by "world/history".
template <class Request>
OPERATION NamedBy(OPERATION routed, const Request&) {
    return routed;
}
OPERATION NamedBy(OPERATION, const ThirdInnerSdk::PostBattleHistory& r) {
    return r.type == 1 ? OPERATION::REVENGE_INFOS : OPERATION::BATTLE_HISTORY;
}

// The rule behind each row of the operation table; `accountId` is the caller's account, which the account
// start sets. A new row does not build until it has one here.
template <OPERATION Op>
HttpPackage Answer(RuleContext& ctx, const ThirdInnerSdk::RequestOf<Op>& request, int64_t& accountId) = delete;

template <>
HttpPackage Answer<OPERATION::START_USER_ACCOUNT>(RuleContext& ctx, const ThirdInnerSdk::PostUserInfo& request,
                                                  int64_t& accountId) {
    return StartUser(ctx, request, &accountId);
}
template <>
HttpPackage Answer<OPERATION::QUERY_REWARD>(RuleContext& ctx, const ThirdInnerSdk::PostRewardInfo&,
                                            int64_t& accountId) {
    return QueryReward(ctx, accountId);
}
template <>
HttpPackage Answer<OPERATION::PERFORM_REWARD>(RuleContext& ctx, const ThirdInnerSdk::PostRewardInfo&,
                                              int64_t& accountId) {
    return PerformReward(ctx, accountId);
}
template <>
HttpPackage Answer<OPERATION::PERFORM_REDRAW>(RuleContext& ctx, const ThirdInnerSdk::PostRedrawInfo& request,
                                              int64_t& accountId) {
    return PerformRedraw(ctx, accountId, request);
}
template <>
HttpPackage Answer<OPERATION::REDRAW_HISTORY>(RuleContext& ctx, const ThirdInnerSdk::PostRewardInfo&,
                                              int64_t& accountId) {
    return RedrawHistory(ctx, accountId);
}
template <>
HttpPackage Answer<OPERATION::BATTLE_HEART>(RuleContext& ctx, const ThirdInnerSdk::BasePostInfo&,
                                            int64_t& accountId) {
    return BattleHeartbeat(ctx, accountId);
}
template <>
HttpPackage Answer<OPERATION::BATTLE_INFOS>(RuleContext& ctx, const ThirdInnerSdk::BasePostInfo&,
                                            int64_t& accountId) {
    return BattleGroup(ctx, accountId);
}
// The two battle lists answer by the record's type, whichever of them the path was routed to.
template <>
HttpPackage Answer<OPERATION::REVENGE_INFOS>(RuleContext& ctx, const ThirdInnerSdk::PostBattleHistory& request,
                                             int64_t& accountId) {
    return BattleHistories(ctx, accountId, request.type == 1);
}
template <>
HttpPackage Answer<OPERATION::BATTLE_HISTORY>(RuleContext& ctx, const ThirdInnerSdk::PostBattleHistory& request,
                                              int64_t& accountId) {
    return BattleHistories(ctx, accountId, request.type == 1);
}
template <>
HttpPackage Answer<OPERATION::BATTLE_START>(RuleContext& ctx, const ThirdInnerSdk::PostBattleStart& request,
                                            int64_t& accountId) {
    return BattleStart(ctx, accountId, request);
}

// One request of a row: the caller's account from the token (every operation but the one that hands out
// tokens needs it), the row's request record and its checks, then the row's rule. `op` ends as the operation
// the request turned out to be.
// The rows whose rule is one write transaction (InWriteTransaction) that writes as a rule (red packets, a
// withdrawal, a fight). On SQLite their token is looked up inside it, on the write connection, whose pages stay
// cached from batch to batch: a reading connection would begin a read against a WAL that every batch moves
// (SQLite's locks and retries) and read its pages again. The heartbeat and the battle group mostly only read:
// their lookups stay on the reading connections, side by side, out of the one writer's turn.
constexpr bool LooksUpInItsWrite(OPERATION op) {
    switch (op) {
        case OPERATION::QUERY_REWARD:
        case OPERATION::PERFORM_REWARD:
        case OPERATION::PERFORM_REDRAW:
        case OPERATION::BATTLE_START:
            return true;
        default:
            return false;
    }
}

// One request of a row: the caller's account from the token (every operation but the one that hands out
// tokens needs it), the row's request record and its checks, then the row's rule. `op` ends as the operation
// the request turned out to be.
template <class Row>
HttpPackage Serve(RuleContext& outer, OPERATION& op, std::string_view token, std::string_view plainJson,
                  int64_t& accountId) {
    BadRequest bad;
    std::optional<typename Row::Request> request = ParseRequest<typename Row::Request>(plainJson, bad);
    if (request) bad.detail = Refusal(*request);
    auto serve = [&](RuleContext& ctx) {
        if constexpr (Row::op != OPERATION::START_USER_ACCOUNT) {
            std::optional<Account> account = FindAccountByToken(ctx.db, token);
            if (!account) {
                engine::Log::Warning(std::string(ThirdInnerSdk::OperationName(op)) + ": missing or unknown token");
                return ErrorPackage(kCodeBadToken, "登录已失效，请重新进入游戏");
            }
            accountId = account->id;
        }
        if (!request || !bad.detail.empty()) {
            engine::Log::Warning(std::string(ThirdInnerSdk::OperationName(op)) + ": bad request: " + bad.detail);
            return ErrorPackage(kCodeBadRequest, "bad request: " + bad.detail);
        }
        op = NamedBy(op, *request);
        return Answer<Row::op>(ctx, *request, accountId);
    };
    // The rule's own InWriteTransaction then runs in this one.
    if constexpr (LooksUpInItsWrite(Row::op)) {
        if (!outer.storage.IsPostgres()) return InWriteTransaction(outer, serve);
    }
    return serve(outer);
}

}  // namespace

Service::Service(Storage& storage, const Economy& economy, Random& random, Clock clock, bool logRequests)
    : storage_(storage), economy_(economy), random_(random), clock_(std::move(clock)), logRequests_(logRequests),
      starts_(economy.starts) {}

int64_t Service::SystemClock() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Service::Outcome Service::Handle(std::string_view path, std::string_view token, std::string_view plainJson,
                                 std::string_view peer) {
    std::promise<Outcome> answered;
    std::future<Outcome> answer = answered.get_future();
    Release(Run(path, token, plainJson, peer),
            [&answered](Outcome outcome, bool) { answered.set_value(std::move(outcome)); });
    return answer.get();
}

Service::Outcome Service::Run(std::string_view path, std::string_view token, std::string_view plainJson,
                              std::string_view peer) {
    Outcome outcome;
    outcome.started = std::chrono::steady_clock::now();
    outcome.op = OperationOfPath(path);
    if (!outcome.op) {
        outcome.package = ErrorPackage(404, "no such operation");
        return outcome;
    }
    try {
        outcome.package = Dispatch(*outcome.op, token, plainJson, peer, &outcome.accountId, &outcome.shown);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(ThirdInnerSdk::OperationName(*outcome.op)) + ": storage failed: " + e.what());
        outcome.package = ErrorPackage(kCodeServerError, "服务器繁忙，请稍后再试");
        outcome.storageFailed = true;
    }
    return outcome;
}

void Service::Release(Outcome outcome, std::function<void(Outcome outcome, bool failed)> send) {
    if (!outcome.op) return send(std::move(outcome), false);
    auto finish = [this, send = std::move(send)](Outcome outcome, const std::string* failure) {
        if (failure) {
            engine::Log::Error(std::string(ThirdInnerSdk::OperationName(*outcome.op)) + ": storage failed: " + *failure);
            outcome.package = ErrorPackage(kCodeServerError, "服务器繁忙，请稍后再试");
        }
        if (logRequests_) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - outcome.started).count();
            char line[160];
            std::snprintf(line, sizeof line, "%s account %lld: %d (%.2f ms)",
                          std::string(ThirdInnerSdk::OperationName(*outcome.op)).c_str(),
                          static_cast<long long>(outcome.accountId), int(outcome.package.code), ms);
            engine::Log::Info(line);
        }
        send(std::move(outcome), failure != nullptr);
    };
    if (outcome.storageFailed) return finish(std::move(outcome), nullptr);
    // Refusals too: "already credited" shows a credit as much as the balance does.
    uint64_t shown = outcome.shown;
    storage_.WhenDurable(shown, [finish = std::move(finish), outcome = std::move(outcome)](
                                    const std::string* failure) mutable { finish(std::move(outcome), failure); });
}

HttpPackage Service::Dispatch(OPERATION& op, std::string_view token, std::string_view plainJson, std::string_view peer,
                              int64_t* accountId, uint64_t* shown) {
    Storage::Lease db = storage_.Acquire();
    RuleContext ctx{storage_, *db, economy_, random_, clock_(), &starts_, peer};
    HttpPackage answer = ErrorPackage(404, "no such operation");
    // A transaction that lost a race with another server process (or thread) kept nothing: run it again,
    // waiting a little longer each time.
    constexpr int kAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        try {
            OPERATION routed = op;
            ThirdInnerSdk::VisitOperation(routed, [&](auto row) {
                answer = Serve<decltype(row)>(ctx, routed, token, plainJson, *accountId);
            });
            op = routed;
            *shown = storage_.Shown(db);
            return answer;
        } catch (const StorageConflict&) {
            if (attempt == kAttempts) throw;
            // The start was already counted against its limits.
            ctx.starts = nullptr;
            std::this_thread::sleep_for(std::chrono::microseconds(200 * attempt + int(random_.Between(0, 500))));
        }
    }
}

}  // namespace refserver
