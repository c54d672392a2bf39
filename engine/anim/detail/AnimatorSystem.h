#pragma once
// One engine's animators: each active and enabled Animator registers here and is advanced once a frame from the
// engine's Tweens hook (added after the tween runner's, so animators run after the tweens).

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

#include <vector>

namespace engine {
class Animator;
}

namespace engine::detail {

class AnimatorSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Tweens;

    explicit AnimatorSystem(Engine& engine) : engine_(engine) {}

    // The system of `engine`, made on first use.
    static AnimatorSystem& Of(Engine& engine);
    // Nullptr when `engine` has none yet.
    static AnimatorSystem* Find(Engine& engine);

    void Add(Animator& animator);
    void Remove(Animator& animator);
    // One frame: every registered animator, in the order they were enabled.
    void Update();

private:
    Engine& engine_;
    std::vector<Handle<Animator>> animators_;  // empty handles where animators left, until the pass ends
    bool updating_ = false;
};

}  // namespace engine::detail
