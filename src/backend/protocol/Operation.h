#pragma once
// The backend operations. Each value is also the message-bus key its reply is broadcast under,
// and each has a path below "api/app/fc/" of the backend root.

#include <array>
#include <optional>
#include <string_view>

// The one table of backend operations, a row each, in value order:
//   X(NAME, path below "api/app/fc/", request record, reply record)
// The enum, its names and paths, the typed rows of OperationTable.h, the game's reply handlers, the reference
// server's dispatch and the round-trip tests all come from it. A new operation is a new last row (the values
// are bus keys and stay put); src/backend/README.md says what else it needs. Rows that share a path carry one
// request record, and the server tells them apart by what the record says.
#define VANTLE_BACKEND_OPERATIONS(X)                                                        \
    X(START_USER_ACCOUNT, "user/start", PostUserInfo, UserAccountSettings)                  \
    X(QUERY_REWARD, "award/wheel", PostRewardInfo, BaseResponseInfo)                        \
    X(PERFORM_REWARD, "credit/wheel", PostRewardInfo, BaseResponseInfo)                     \
    X(PERFORM_REDRAW, "user/redraw", PostRedrawInfo, BaseResponseInfo)                      \
    X(REDRAW_HISTORY, "user/history", PostRewardInfo, std::vector<RedrawHistoryData>)       \
    X(BATTLE_HEART, "world/heart", BasePostInfo, BattleHeart)                               \
    X(BATTLE_INFOS, "world/user", BasePostInfo, BattleInfos)                                \
    X(REVENGE_INFOS, "world/history", PostBattleHistory, HistoryInfos)                      \
    X(BATTLE_HISTORY, "world/history", PostBattleHistory, HistoryInfos)                     \
    X(BATTLE_START, "world/add", PostBattleStart, BattleResult)

namespace ThirdInnerSdk {

enum class OPERATION : int {
#define VANTLE_OPERATION_ENUMERATOR(name, path, request, reply) name,
    VANTLE_BACKEND_OPERATIONS(VANTLE_OPERATION_ENUMERATOR)
#undef VANTLE_OPERATION_ENUMERATOR
};

inline constexpr std::array kAllOperations = {
#define VANTLE_OPERATION_VALUE(name, path, request, reply) OPERATION::name,
    VANTLE_BACKEND_OPERATIONS(VANTLE_OPERATION_VALUE)
#undef VANTLE_OPERATION_VALUE
};

// Folder of every operation below the backend root.
inline constexpr std::string_view kApiPath = "api/app/fc/";
// Where the remote number configuration lives below the backend root ("{ProjectName}" is a placeholder).
inline constexpr std::string_view kRemoteConfigPath = "admin/main/{ProjectName}/";
inline constexpr std::string_view kProjectName = "VantlePuzzle";
inline constexpr std::string_view kRemoteConfigPlatform = "android";
inline constexpr std::string_view kRemoteConfigFile = "android_config.json";

// The enum name ("QUERY_REWARD"), used for analytics event names and logs.
std::string_view OperationName(OPERATION op);
std::optional<OPERATION> OperationFromName(std::string_view name);
// The built-in path below "api/app/fc/" ("award/wheel"). REVENGE_INFOS and BATTLE_HISTORY share one path.
std::string_view OperationPath(OPERATION op);

}  // namespace ThirdInnerSdk
