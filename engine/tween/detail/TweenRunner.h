#pragma once
// How a tween moves: start values, loops, easing, and a sequence's timeline with its nested tweens and callbacks.
// The world decides when; these functions decide what. Each stops early (false) when a callback killed, completed
// or restarted the tween being run, or when something it animates is gone (then the tween dies silently).

#include "engine/tween/detail/TweenData.h"

namespace engine::detail {

// Moves a top-level tween by `dt` seconds of its own clock: delay, start, loops, callbacks, completion.
void AdvanceTween(TweenData& tween, double dt);
// Puts a top-level tween at its end without nested or sequence callbacks (start values taken first if need be),
// then OnComplete and, unless kept, the kill. False when it died on the way.
bool JumpToEnd(TweenData& tween);
// Puts a top-level tween back at its start without callbacks.
void Rewind(TweenData& tween);
// True when every target the tween names (and, for a sequence, every nested tween names) still lives.
bool TargetsAlive(const TweenData& tween);
// Loops finished at a play position (for infinite loops: the count so far).
int LoopsDone(const TweenData& tween, double fullPos);
// Prepares `tween` to join a sequence: answers its delay, which becomes part of its place on the timeline.
double MakeNested(TweenData& tween);

}  // namespace engine::detail
