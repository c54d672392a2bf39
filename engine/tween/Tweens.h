#pragma once
// Making tweens that animate plain values, sequences and delayed calls, and controlling the current engine's
// tweens all at once. Tweens of nodes: NodeTweens.h; of canvas groups, graphics and images: UiTweens.h.
//
//   engine::DOInt(curProgress, progress, 1.0f, [this](int v) { ShowPercent(v); }).SetTarget(this);
//   engine::CreateSequence().Append(engine::DOScale(root, 1.1f, 1.0f)).SetLoops(-1, engine::LoopType::Yoyo);
//   engine::Tweens::KillById("Combo1");  // stops every tween named "Combo1" where it is
//
// The *ById and *ByTarget calls see top-level tweens and sequences only, never tweens nested in a sequence.

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace engine {

class Node;
class Component;

// A float from `from` to `to` over `duration` seconds, handed to `onValue` every frame it moves. Give it an
// owner with SetTarget so that it stops with that object.
Tween DOFloat(float from, float to, float duration, std::function<void(float)> onValue);
// An int from `from` to `to` (the eased value rounded to the nearest, halves away from zero).
Tween DOInt(int from, int to, float duration, std::function<void(int)> onValue);
// Calls `callback` after `delay` seconds (game time; SetUpdate(true) for real time), as its OnComplete.
Tween DelayedCall(float delay, std::function<void()> callback);
// An empty sequence of the current engine, to fill with Append, Join, Insert, intervals and callbacks before its
// first frame. Its ease (of the whole timeline) is Linear.
Sequence CreateSequence();

class Tweens {
public:
    // Kills every tween with this id: where it stands, or (complete) after jumping to its end with OnComplete.
    // Answers how many were killed.
    static int KillById(std::string_view id, bool complete = false);
    // The same for the tweens whose target is exactly this node (or component): tweens of a node's position,
    // scale and rotation target the node; fades and colours target the canvas group or graphic.
    static int KillByTarget(const Node* target, bool complete = false);
    static int KillByTarget(const Component* target, bool complete = false);
    static int KillAll(bool complete = false);
    static int CompleteById(std::string_view id);
    static int PauseById(std::string_view id);
    static int PlayById(std::string_view id);
    // True while a tween with this id is active and not paused.
    static bool IsTweening(std::string_view id);
    // Active top-level tweens and sequences of the current engine.
    static std::size_t ActiveCount();
    // The ease of tweens made from now on without SetEase (OutQuad unless changed), for the current engine.
    static Ease DefaultEase();
    static void SetDefaultEase(Ease ease);
};

}  // namespace engine
