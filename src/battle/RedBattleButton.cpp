/*
 * Polls the show condition on each update and writes it to the node's scale, so nothing has to
 * announce a change; the click listener is held from Start to OnDestroy.
 */
#include "battle/RedBattleButton.h"

#include "backend/BlockManager.h"
#include "battle/BattleContexts.h"
#include "config/GameData.h"
#include "redpacket/SpriteManager.h"

#include "engine/core/Node.h"
#include "engine/template/ComponentRegistry.h"

bool RedBattleButton::ShouldShow() {
    const SpriteManager* trigger = SpriteManager::GetSingleton();
    return trigger && trigger->IsRedPacketWorking() && GameData::HasFinishTutorial();
}

void RedBattleButton::Start() {
    if (engine::Button* button = btn.Get()) clickId_ = button->onClick.Subscribe([this] { OnClick(); });
    // Sets the scale now instead of leaving the template's value until the first Update.
    Update();
}

void RedBattleButton::Update() {
    const float scale = ShouldShow() ? 1.0f : 0.0f;
    GetNode().Transform().localScale = {scale, scale, 1.0f};
}

void RedBattleButton::OnDestroy() {
    // The listener captures this, so it must come off before the component goes; id 0 means Start
    // subscribed nothing.
    if (engine::Button* button = btn.Get(); button && clickId_) button->onClick.Unsubscribe(clickId_);
}

void RedBattleButton::OnClick() {
    if (!BlockManager::inst().isLogin) return;
    BattleMainContext::Push(0);
}

void RegisterRedBattleButton() {
    static const bool registered = [] {
        engine::RegisterComponent<RedBattleButton>("RedBattleButton").Field("btn", &RedBattleButton::btn);
        return true;
    }();
    (void)registered;
}
