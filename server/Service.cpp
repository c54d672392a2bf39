#include "server/Service.h"

#include "backend/protocol/RequestRecords.h"
#include "engine/core/Log.h"
#include "server/Rules.h"

#include <chrono>
#include <cstdio>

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

// Which operation a path names; "world/history" is decided by the record's type.
std::optional<OPERATION> OperationOfPath(std::string_view path) {
    for (OPERATION op : ThirdInnerSdk::kAllOperations) {
        if (op == OPERATION::BATTLE_HISTORY) continue;
        if (ThirdInnerSdk::OperationPath(op) == path) return op;
    }
    return std::nullopt;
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
    auto started = std::chrono::steady_clock::now();
    Outcome outcome;
    outcome.op = OperationOfPath(path);
    if (!outcome.op) {
        outcome.package = ErrorPackage(404, "no such operation");
        return outcome;
    }
    int64_t accountId = 0;
    try {
        outcome.package = Dispatch(*outcome.op, token, plainJson, peer, &accountId);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(ThirdInnerSdk::OperationName(*outcome.op)) + ": storage failed: " + e.what());
        outcome.package = ErrorPackage(kCodeServerError, "服务器繁忙，请稍后再试");
    }
    if (logRequests_) {
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        char line[160];
        std::snprintf(line, sizeof line, "%s account %lld: %d (%.2f ms)",
                      std::string(ThirdInnerSdk::OperationName(*outcome.op)).c_str(),
                      static_cast<long long>(accountId), int(outcome.package.code), ms);
        engine::Log::Info(line);
    }
    return outcome;
}

HttpPackage Service::Dispatch(OPERATION& op, std::string_view token, std::string_view plainJson, std::string_view peer,
                              int64_t* accountId) {
    Storage::Lease db = storage_.Acquire();
    RuleContext ctx{storage_, *db, economy_, random_, clock_(), &starts_, peer};
    BadRequest bad;
    auto badRequest = [&] {
        engine::Log::Warning(std::string(ThirdInnerSdk::OperationName(op)) + ": bad request: " + bad.detail);
        return ErrorPackage(kCodeBadRequest, "bad request: " + bad.detail);
    };

    if (op == OPERATION::START_USER_ACCOUNT) {
        auto request = ParseRequest<ThirdInnerSdk::PostUserInfo>(plainJson, bad);
        if (!request) return badRequest();
        if (request->uuid.empty() || !Fits(request->uuid, 128) || !Fits(request->macAddress, 128) ||
            !Fits(request->advertisingId, 128) || !Fits(request->location, 16)) {
            bad.detail = "uuid must be 1 to 128 bytes, the other texts short";
            return badRequest();
        }
        return StartUser(ctx, *request, accountId);
    }

    std::optional<Account> account = FindAccountByToken(*db, token);
    if (!account) {
        engine::Log::Warning(std::string(ThirdInnerSdk::OperationName(op)) + ": missing or unknown token");
        return ErrorPackage(kCodeBadToken, "登录已失效，请重新进入游戏");
    }
    *accountId = account->id;

    switch (op) {
        case OPERATION::QUERY_REWARD:
        case OPERATION::PERFORM_REWARD:
        case OPERATION::REDRAW_HISTORY: {
            auto request = ParseRequest<ThirdInnerSdk::PostRewardInfo>(plainJson, bad);
            if (!request) return badRequest();
            if (!Fits(request->lang, 16)) {
                bad.detail = "lang is too long";
                return badRequest();
            }
            if (op == OPERATION::QUERY_REWARD) return QueryReward(ctx, account->id);
            if (op == OPERATION::PERFORM_REWARD) return PerformReward(ctx, account->id);
            return RedrawHistory(ctx, account->id);
        }
        case OPERATION::PERFORM_REDRAW: {
            auto request = ParseRequest<ThirdInnerSdk::PostRedrawInfo>(plainJson, bad);
            if (!request) return badRequest();
            if (request->payNumber.empty() || request->name.empty() || !Fits(request->payNumber, 64) ||
                !Fits(request->name, 64) || !Fits(request->phoneNumber, 32)) {
                bad.detail = "payNumber and name are required (at most 64 bytes), phoneNumber at most 32 bytes";
                return badRequest();
            }
            return PerformRedraw(ctx, account->id, *request);
        }
        case OPERATION::BATTLE_HEART:
        case OPERATION::BATTLE_INFOS: {
            auto request = ParseRequest<ThirdInnerSdk::BasePostInfo>(plainJson, bad);
            if (!request) return badRequest();
            return op == OPERATION::BATTLE_HEART ? BattleHeartbeat(ctx, account->id) : BattleGroup(ctx, account->id);
        }
        case OPERATION::REVENGE_INFOS:
        case OPERATION::BATTLE_HISTORY: {
            auto request = ParseRequest<ThirdInnerSdk::PostBattleHistory>(plainJson, bad);
            if (!request) return badRequest();
            if (request->type != 0 && request->type != 1) {
                bad.detail = "type must be 0 (own history) or 1 (revenge list)";
                return badRequest();
            }
            // Both lists share a path; the record's type says which one this is.
            op = request->type == 1 ? OPERATION::REVENGE_INFOS : OPERATION::BATTLE_HISTORY;
            return BattleHistories(ctx, account->id, request->type == 1);
        }
        case OPERATION::BATTLE_START: {
            auto request = ParseRequest<ThirdInnerSdk::PostBattleStart>(plainJson, bad);
            if (!request) return badRequest();
            if ((request->type != kBattleFight && request->type != kBattleFightBack) || request->name.empty() ||
                !Fits(request->name, 64) || request->credit < 0) {
                bad.detail = "type must be 0 or 2, name 1 to 64 bytes, credit not negative";
                return badRequest();
            }
            return BattleStart(ctx, account->id, *request);
        }
        case OPERATION::START_USER_ACCOUNT:
            break;
    }
    return ErrorPackage(404, "no such operation");
}

}  // namespace refserver
