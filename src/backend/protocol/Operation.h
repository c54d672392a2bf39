#pragma once
// The ten backend operations. Each value is also the message-bus key its reply is broadcast under,
// and each has a path below "api/app/fc/" of the backend root.

#include <array>
#include <optional>
#include <string_view>

namespace ThirdInnerSdk {

enum class OPERATION : int {
    START_USER_ACCOUNT = 0,
    QUERY_REWARD = 1,
    PERFORM_REWARD = 2,
    PERFORM_REDRAW = 3,
    REDRAW_HISTORY = 4,
    BATTLE_HEART = 5,
    BATTLE_INFOS = 6,
    REVENGE_INFOS = 7,
    BATTLE_HISTORY = 8,
    BATTLE_START = 9,
};

inline constexpr std::array<OPERATION, 10> kAllOperations = {
    OPERATION::START_USER_ACCOUNT, OPERATION::QUERY_REWARD,  OPERATION::PERFORM_REWARD,
    OPERATION::PERFORM_REDRAW,     OPERATION::REDRAW_HISTORY, OPERATION::BATTLE_HEART,
    OPERATION::BATTLE_INFOS,       OPERATION::REVENGE_INFOS, OPERATION::BATTLE_HISTORY,
    OPERATION::BATTLE_START,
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
