/*
 * Scales the object down on press and restores it on release, always working from the size taken
 * in Start, so repeated presses do not add up.
 */
#include "media/UIEffect.h"

#include "engine/core/Node.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"

void UIEffect::Start() { initScale = GetNode().Transform().localScale; }

void UIEffect::OnPointerDown(engine::PointerEventData&) {
    if (type != Type::Zoom) return;
    // Stops a running tween first, or two would write the scale at once.
    engine::Tweens::KillByTarget(&GetNode());
    engine::DOScale(&GetNode(), {initScale.x * kPressedScale, initScale.y * kPressedScale, initScale.z * kPressedScale}, 0.2f);
}

void UIEffect::OnPointerUp(engine::PointerEventData&) {
    if (type != Type::Zoom) return;
    engine::Tweens::KillByTarget(&GetNode());
    engine::DOScale(&GetNode(), initScale, 0.12f);
    GetNode().Transform().localScale = initScale;
}
