/*
 * Advances the registered animators once a frame and asks the engine to keep animating while one
 * still moves. Add and Remove edit the handle list that Pump walks: during a pass Remove only
 * empties entries, and Pump compacts the list afterwards, so indices stay valid.
 */
#include "engine/anim/detail/AnimatorSystem.h"

#include "engine/anim/Animator.h"

#include <algorithm>

namespace engine::detail {

void AnimatorSystem::Add(Animator& animator) {
    const Handle<Animator> handle(&animator);
    if (std::find(animators_.begin(), animators_.end(), handle) == animators_.end()) animators_.push_back(handle);
    engine_.KeepAnimating();
}

void AnimatorSystem::Remove(Animator& animator) {
    const Handle<Animator> handle(&animator);
    for (auto& entry : animators_)
        if (entry == handle) entry.Reset();
    if (!updating_) std::erase_if(animators_, [](const Handle<Animator>& entry) { return entry.IsNull(); });
}

void AnimatorSystem::Pump() {
    updating_ = true;
    const bool gameTimeMoves = engine_.TimeScale() > 0.0f;
    bool moving = false;
    // Animators enabled during the pass are past this count: they first move in the next frame.
    const std::size_t count = animators_.size();
    // By index, since an Add during the pass may reallocate the vector.
    for (std::size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i].Get();
        if (!animator || !animator->IsActiveAndEnabled()) continue;
        const bool unscaled = animator->UpdateMode() == AnimatorUpdateMode::UnscaledTime;
        const float dt = unscaled ? engine_.UnscaledDeltaTime() : engine_.DeltaTime();
        // Advance runs even at time scale 0, but a scaled animator then cannot progress, so it
        // requests no further frames.
        if (animator->Advance(dt) && (unscaled || gameTimeMoves)) moving = true;
    }
    updating_ = false;
    std::erase_if(animators_, [](const Handle<Animator>& entry) { return entry.IsNull() || !entry.Get(); });
    if (moving) engine_.KeepAnimating();
}

}  // namespace engine::detail
