#pragma once
// Ids of the first indexed UI event bus (EventManager); MAX_Tag is the number of handler slots.

#include <cstdint>
#include <string>

namespace UI {

enum class EventID : std::int32_t {
    None = 0,
    UI_OnLoad_GameScene = 1,
    UI_Game_Reset = 2,
    UI_Game_Undo = 3,
    UI_Game_Hint = 4,
    UI_Game_HintStatus = 5,
    UI_Set_GameHintButtonInteractable = 6,
    UI_Game_Skip = 7,
    UI_Skip_NewbieGuide = 8,
    UI_Game_Completed = 9,
    Data_PlayerItem_Changed = 10,
    TASK_GAME_TIME_UPDATE = 11,
    TASK_GAME_VIDEO_UPDATE = 12,
    TASK_NEW_REWARD = 13,
    TASK_NEXT_REWARD_ITEM = 14,
    UI_UPDATE_CUTOUT = 15,
    UI_PAUSE_RED_DOT = 16,
    MAX_Tag = 17,
};

// The id's own name ("UI_UPDATE_CUTOUT"); a value outside the enumeration gives its number.
std::string ToString(EventID id);

}  // namespace UI
