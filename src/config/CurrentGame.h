#pragma once
// The game being played, shared by the whole program: its run state, its score and whether it has reached the
// best score. The run state manager (GlobalGameManager) carries these as its own; the board reads them from here.

#include "config/GameRunState.h"

#include <cstdint>

struct CurrentGame {
    static inline GameRunState state = GameRunState::MENU;
    // The current game has reached or passed the best score.
    static inline bool newScoreRecord = false;
    static inline std::int32_t score = 0;

    static std::int32_t CurScore() { return score; }
    // Stores the score; at or above the best score it is the new best (and newScoreRecord is raised).
    static void SetCurScore(std::int32_t value);
    // The player's hearts (item Heart).
    static std::int32_t heart();
};
