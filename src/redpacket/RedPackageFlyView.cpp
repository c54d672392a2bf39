/*
 * Plays the packet's flight as a chain of tweens: OnEnter resets the packet, Enter drops it,
 * Collect sends it to the button, and Collected closes the view and tells the trigger. Each stage
 * starts from the end of the one before, so the stages share no timer. With the set times the run
 * lasts 1 + 0.5 + 1 = 2.5 seconds.
 */
#include "redpacket/RedPackageFlyView.h"

#include "backend/BlockManager.h"
#include "redpacket/SpriteManager.h"
#include "ui/UIManager.h"

#include "engine/render/Camera.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Layout.h"

void RedPackageFlyView::OnEnter(ContextPtr context) {
    SetActive(true);
    if (engine::Node* packet = rootObj.Get()) {
        // A run cut short (the screen changed mid-flight) leaves its tweens behind: they must not move this one.
        engine::Tweens::KillByTarget(packet);
        // A finished run leaves the packet at the button with scale 0.1, so both are put back
        // before it is shown again.
        packet->Transform().anchoredPosition = {0.0f, 0.0f};
        packet->Transform().localScale = {1.0f, 1.0f, 1.0f};
    }
    BaseView::OnEnter(context);
    Enter();
}

void RedPackageFlyView::OnExit(ContextPtr context) {
    BaseView::OnExit(context);
    SetActive(false);
}

void RedPackageFlyView::Enter() {
    engine::Node* packet = rootObj.Get();
    if (!packet) {
        // Without a packet there is nothing to animate; Collect then closes the view.
        Collect();
        return;
    }
    packet->Transform().anchoredPosition = {0.0f, kDropHeight};
    engine::DOAnchorPos(packet, {0.0f, 0.0f}, ENTER_TIME).OnComplete([this] { Collect(); });
}

engine::Vector2 RedPackageFlyView::AnchoredPositionAt(engine::Vector2 screenPoint) const {
    engine::Node* packet = rootObj.Get();
    if (!packet) return {};
    const engine::Vector2 before = packet->Transform().anchoredPosition;
    // The layout does the conversion: the packet is moved to the point, its anchored position
    // read, and the old position restored before returning.
    engine::RectLayout::SetWorldPosition(*packet, screenPoint);
    const engine::Vector2 there = packet->Transform().anchoredPosition;
    packet->Transform().anchoredPosition = before;
    return there;
}

void RedPackageFlyView::Collect() {
    SpriteManager* trigger = SpriteManager::GetSingleton();
    engine::Node* button = trigger ? trigger->redPacketButton.Get() : nullptr;
    engine::Node* packet = rootObj.Get();
    if (!button || !packet) {
        UIPopSelf(false);
        return;
    }
    engine::Vector2 screen = engine::RectLayout::WorldPosition(*button);
    // Without a UI camera the button's world position is used as the screen point unchanged.
    if (const engine::Camera* camera = UI::UIManager::Instance().UICamera()) screen = camera->WorldToScreenPoint(screen);
    engine::DOAnchorPos(packet, AnchoredPositionAt(screen), MOVE_TIME).SetDelay(kCollectDelay);
    // The scale runs beside the move with the same delay and length. Collected hangs on this
    // tween, so its 1.0 has to follow MOVE_TIME if that changes.
    engine::DOScale(packet, kCollectedScale, 1.0f).SetDelay(kCollectDelay).OnComplete([this] { Collected(); });
}

void RedPackageFlyView::Collected() {
    // Play never stopped for the fly-in, so closing it resumes nothing.
    UIPopSelf(false);
    SetActive(false);
    BlockManager::inst().UserData().hasUnopenReward = true;
    if (SpriteManager* trigger = SpriteManager::GetSingleton()) trigger->OnRedPacketDismiss("true|false", false);
}
