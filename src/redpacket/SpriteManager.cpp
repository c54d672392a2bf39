#include "redpacket/SpriteManager.h"

#include "engine/core/Log.h"

void SpriteManager::Init() {
    ++initCount_;
    engine::Log::Info("SpriteManager Init: the red-packet trigger is not built yet, no login is started");
}

void SpriteManager::OnRedPacketResumeUi(engine::Node* button) {
    engine::Log::Info("Android OnRedPacketResumeUi");
    redPacketButton = engine::Handle<engine::Node>(button);
    if (button) button->SetActive(IsRedPacketWorking());
}

void SpriteManager::OnStageStart() {
    isStageStarted = true;
    if (IsRedPacketWorking()) return;
    if (engine::Node* button = redPacketButton.Get()) button->SetActive(false);
}
