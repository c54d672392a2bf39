#pragma once
// Reply records: the `data` member of a success envelope. Amounts in hundredths of a yuan;
// times in milliseconds since 1970-01-01 UTC.

#include "backend/protocol/RecordJson.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ThirdInnerSdk {

// START_USER_ACCOUNT.
struct UserAccountSettings {
    int32_t id = 0;
    std::string token;  // access token: never logged
    bool newUser = false;
    int32_t total = 0;  // balance
    int32_t videoMax = 0;
    int32_t wheelMax = 0;
    int32_t videoCount = 0;
    int32_t wheelCount = 0;
    int32_t bonusCount = 0;
    int32_t bonusMax = 0;
    int32_t status = 0;  // withdrawal status (BaseConfig)
    std::string text;
    int32_t redraw = 0;  // withdrawal threshold
};

// QUERY_REWARD, PERFORM_REWARD, PERFORM_REDRAW.
struct BaseResponseInfo {
    int32_t total = 0;   // balance
    int32_t credit = 0;  // amount of this red packet
    int32_t status = 0;  // withdrawal status
    std::string text;    // message to show, may be empty
};

// REDRAW_HISTORY replies with an array of these.
struct RedrawHistoryData {
    std::string redrawM;  // order number
    int64_t bonusT = 0;   // time
};

struct BattleHeart {
    int32_t status = 0;  // 11 = the player was robbed
    std::string text;
    std::string name;    // who robbed
    int32_t credit = 0;  // amount lost
};

struct BattleUserInfo {
    std::string name;
    int32_t total = 0;   // opponent's balance
    int32_t credit = 0;  // amount a successful rob takes
    int32_t result = 0;  // 1 = the rob succeeds
    bool hasBattle = false;
};

struct BattleInfos {
    std::string id;  // the player's own battle name
    int64_t sig = 0;  // group signature
    int32_t dayCount = 0;
    int32_t videoCount = 0;
    std::vector<BattleUserInfo> list;
};

struct HistoryUserInfo {
    int32_t type = 0;  // BattleDefine: 0 fight, 1 deleted (robbed), 2 fought back
    int32_t credit = 0;
    int64_t time = 0;
    std::string name;
    int32_t backResult = 0;  // 1 = fighting back succeeds
    int32_t backCredit = 0;
};

// REVENGE_INFOS, BATTLE_HISTORY.
struct HistoryInfos {
    int32_t totalBattle = 0;
    int32_t totalRevenge = 0;
    std::vector<HistoryUserInfo> list;
};

struct BattleResult {
    int32_t status = 0;
    std::string text;
    int32_t total = 0;
    int32_t credit = 0;
};

void from_json(const nlohmann::json& j, UserAccountSettings& r);
void to_json(nlohmann::json& j, const UserAccountSettings& r);
void from_json(const nlohmann::json& j, BaseResponseInfo& r);
void to_json(nlohmann::json& j, const BaseResponseInfo& r);
void from_json(const nlohmann::json& j, RedrawHistoryData& r);
void to_json(nlohmann::json& j, const RedrawHistoryData& r);
void from_json(const nlohmann::json& j, BattleHeart& r);
void to_json(nlohmann::json& j, const BattleHeart& r);
void from_json(const nlohmann::json& j, BattleUserInfo& r);
void to_json(nlohmann::json& j, const BattleUserInfo& r);
void from_json(const nlohmann::json& j, BattleInfos& r);
void to_json(nlohmann::json& j, const BattleInfos& r);
void from_json(const nlohmann::json& j, HistoryUserInfo& r);
void to_json(nlohmann::json& j, const HistoryUserInfo& r);
void from_json(const nlohmann::json& j, HistoryInfos& r);
void to_json(nlohmann::json& j, const HistoryInfos& r);
void from_json(const nlohmann::json& j, BattleResult& r);
void to_json(nlohmann::json& j, const BattleResult& r);

}  // namespace ThirdInnerSdk
