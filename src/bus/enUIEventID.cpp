/*
 * Turns an event id into text through a table indexed by the id's number, falling back to the
 * number itself.
 */
#include "bus/enUIEventID.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace UI {

namespace {

// Position is the id's value, so the order must follow the enumeration, which runs from 0 to 34
// without gaps; a new id needs its name at the matching place.
constexpr std::array<std::string_view, 35> kNames = {
    "None",
    "UI_Game_Reset",
    "UI_Game_Hint",
    "UI_Game_HintStatus",
    "UI_Game_Undo",
    "UI_Game_Completed",
    "UI_Set_GameHitButtonInteractable",
    "UI_Set_GameHintButtonEnable",
    "UI_Set_UndoButtonInteractable",
    "UI_Game_Skip",
    "UI_OnLoad_GameScene",
    "UI_Skip_NewbieGuide",
    "UI_Disable_GameViewButtons",
    "UI_Enable_GameViewUndoButton",
    "UI_Close_Shop",
    "Data_PlayerExp_Changed",
    "Data_PlayerExp_ChangeLog",
    "Data_PlayerCoin_Changed",
    "Data_PlayerVit_Changed",
    "Data_PlayerStar_Changed",
    "Data_PlayerLevel_Changed",
    "Data_HalfOverTime_Changed",
    "Data_UnLockNewGame",
    "UI_Refresh_UnLockGame",
    "UI_Refresh_UnLockDailyMatch",
    "Time_SingleGamePlayTime",
    "Time_GamePlayTime",
    "TASK_GAME_TIME_UPDATE",
    "TASK_GAME_VIDEO_UPDATE",
    "TASK_NEW_REWARD",
    "TASK_NEXT_REWARD_ITEM",
    "UI_UPDATE_CUTOUT",
    "UI_PAUSE_RED_DOT",
    "Data_UnLockSection",
    "MAX_Tag",
};

}  // namespace

std::string ToString(enUIEventID id) {
    // A negative id wraps to a huge index, so the one upper-bound test rejects it too: -1 gives
    // "-1" and 35 gives "35".
    const auto index = static_cast<std::size_t>(id);
    if (index < kNames.size()) return std::string(kNames[index]);
    return std::to_string(static_cast<std::int32_t>(id));
}

}  // namespace UI
