#include "redpacket/SpriteManager.h"

#include "engine/core/Log.h"

void SpriteManager::Init() {
    ++initCount_;
    engine::Log::Info("SpriteManager Init: the red-packet trigger is not built yet, no login is started");
}
