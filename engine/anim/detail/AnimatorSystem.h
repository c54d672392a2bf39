#pragma once
// One engine's animators (an engine service): each active and enabled Animator registers here and is advanced
// once a frame in the engine's Tweens phase, after the tween runner (made first, so its hook comes first).

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/tween/detail/TweenWorld.h"

#include <vector>

namespace engine {
class Animator;
}

namespace engine::detail {

class AnimatorSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Tweens;

    // The tween runner first, so that animators always run after the tweens of a frame.
    explicit AnimatorSystem(Engine& engine) : engine_(engine) { engine.Service<TweenWorld>(); }

    void Add(Animator& animator);
    void Remove(Animator& animator);
    // One frame: every registered animator, in the order they were enabled.
    void Pump();

private:
    Engine& engine_;
    std::vector<Handle<Animator>> animators_;  // empty handles where animators left, until the pass ends
    bool updating_ = false;
};

}  // namespace engine::detail
