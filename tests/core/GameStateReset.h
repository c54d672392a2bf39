#pragma once
// Every shared piece of game state starts afresh, so one test's table does not leak into the next: the
// singletons, the main-thread queue and the run state with its score.

#include "game/GlobalGameManager.h"
#include "util/Loom.h"
#include "util/Singleton.h"

inline void ResetGameStateForTests() {
    ResetAllSingletonsForTests();
    Loom::ResetForTests();
    GlobalGameManager::state = GameRunState::MENU;
    GlobalGameManager::score = 0;
    GlobalGameManager::newScoreRecord = false;
}
