#include "battle/BattleManager.h"

#include "engine/core/Log.h"

void BattleManager::StartHeart() {
    ++startHeartCount_;
    engine::Log::Info("BattleManager StartHeart: the battle heartbeat is not built yet, nothing is sent");
}
