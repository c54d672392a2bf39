#pragma once
// Tweens of a node's rectangle transform. Each targets the node (KillByTarget(node) finds it) and stops, without
// calling back, once the node is destroyed. The start value is read when the tween starts (after its delay).
//
//   engine::DOAnchorPos(brick, cellPosition, 2000.0f).SetSpeedBased().SetEase(engine::Ease::Linear);
//   engine::DOScale(banner, 0.2f, 0.3f).SetDelay(0.7f).SetEase(engine::Ease::InBack).SetId("Combo4");

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Node;

// The anchored position (UI units, y up), both axes or one.
Tween DOAnchorPos(Node* node, Vector2 to, float duration);
Tween DOAnchorPosX(Node* node, float to, float duration);
Tween DOAnchorPosY(Node* node, float to, float duration);
// The local scale: uniform (x, y and z), all three, or one axis.
Tween DOScale(Node* node, float to, float duration);
Tween DOScale(Node* node, Vector3 to, float duration);
Tween DOScaleX(Node* node, float to, float duration);
Tween DOScaleY(Node* node, float to, float duration);
// The rotation about z, in degrees counter-clockwise (no wrapping: 0 → 360 turns once).
Tween DORotate(Node* node, float degrees, float duration);
// The size delta (the size itself when the anchors meet).
Tween DOSizeDelta(Node* node, Vector2 to, float duration);

}  // namespace engine
