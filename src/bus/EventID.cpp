/*
 * Turns an event id into text by using its value as an index into a name table.
 */
#include "bus/EventID.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace UI {

namespace {

// Must keep the enumeration's order, 0 to 17 without gaps, or ids get wrong names.
constexpr std::array<std::string_view, 18> kNames = {
    "None",
    "UI_OnLoad_GameScene",
    "UI_Game_Reset",
    "UI_Game_Undo",
    "UI_Game_Hint",
    "UI_Game_HintStatus",
    "UI_Set_GameHintButtonInteractable",
    "UI_Game_Skip",
    "UI_Skip_NewbieGuide",
    "UI_Game_Completed",
    "Data_PlayerItem_Changed",
    "TASK_GAME_TIME_UPDATE",
    "TASK_GAME_VIDEO_UPDATE",
    "TASK_NEW_REWARD",
    "TASK_NEXT_REWARD_ITEM",
    "UI_UPDATE_CUTOUT",
    "UI_PAUSE_RED_DOT",
    "MAX_Tag",
};

}  // namespace

std::string ToString(EventID id) {
    // A negative id wraps to a huge index, so one bound check covers both ends: -1 gives "-1".
    const auto index = static_cast<std::size_t>(id);
    if (index < kNames.size()) return std::string(kNames[index]);
    return std::to_string(static_cast<std::int32_t>(id));
}

}  // namespace UI
