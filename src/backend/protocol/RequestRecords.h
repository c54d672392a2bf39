#pragma once
// Request records: written by the game, read by the backend. Amounts in hundredths of a yuan.

#include "backend/protocol/RecordJson.h"

#include <cstdint>
#include <string>

namespace ThirdInnerSdk {

struct BasePostInfo {
    int32_t version = 0;  // application version number (ApplicationVersionNumber)
};

// The device record that starts an account.
struct PostUserInfo {
    std::string location;  // "CN"
    std::string macAddress;
    std::string uuid;  // the device UUID: the account's identity
    std::string advertisingId;
    int32_t product = 0;  // 1
    int32_t version = 0;
};

struct PostRewardInfo {
    int32_t version = 0;
    std::string lang;  // "zh"
};

// A withdrawal. The three texts are personal data: never logged.
struct PostRedrawInfo {
    int32_t version = 0;
    std::string payNumber;  // payment account
    std::string phoneNumber;
    std::string name;  // account holder
};

struct PostBattleHistory {
    int32_t type = 0;  // 1 = revenge list, 0 = own history
    int32_t version = 0;
};

struct PostBattleStart {
    int32_t type = 0;  // 0 = fight, 2 = fight back
    int64_t sig = 0;   // opponent group signature
    int32_t credit = 0;
    std::string name;  // opponent
    int32_t version = 0;
};

void from_json(const nlohmann::json& j, BasePostInfo& r);
void to_json(nlohmann::json& j, const BasePostInfo& r);
void from_json(const nlohmann::json& j, PostUserInfo& r);
void to_json(nlohmann::json& j, const PostUserInfo& r);
void from_json(const nlohmann::json& j, PostRewardInfo& r);
void to_json(nlohmann::json& j, const PostRewardInfo& r);
void from_json(const nlohmann::json& j, PostRedrawInfo& r);
void to_json(nlohmann::json& j, const PostRedrawInfo& r);
void from_json(const nlohmann::json& j, PostBattleHistory& r);
void to_json(nlohmann::json& j, const PostBattleHistory& r);
void from_json(const nlohmann::json& j, PostBattleStart& r);
void to_json(nlohmann::json& j, const PostBattleStart& r);

}  // namespace ThirdInnerSdk
