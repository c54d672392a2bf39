/*
 * Carries score changes into the player record and reads hearts from it.
 */
#include "config/CurrentGame.h"

#include "config/GameData.h"
#include "config/ItemType.h"

void CurrentGame::SetCurScore(std::int32_t value) {
    score = value;
    if (score >= GameData::BestScore()) {
        // Stays raised if a later score is lower.
        newScoreRecord = true;
        GameData::SetBestScore(score);
    }
}

std::int32_t CurrentGame::heart() { return GameData::GetItemCnt(ItemType::Heart); }
