/*
 * Name lookups over a controller's lists. Each is a linear scan, so the first of several equal
 * names wins and a miss gives nullptr, 0 or -1.
 */
#include "engine/anim/AnimatorController.h"

namespace engine {

const AnimationClip* AnimatorController::FindClip(std::string_view name) const {
    // A null entry in the list is skipped, so a controller built by code may hold empty slots.
    for (const auto& clip : clips)
        if (clip && clip->name == name) return clip.get();
    return nullptr;
}

float AnimatorController::ClipLength(std::string_view name) const {
    const AnimationClip* clip = FindClip(name);
    return clip ? clip->length : 0.0f;
}

int AnimatorController::LayerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::StateIndex(int layer, std::string_view name) const {
    // The sign is tested before the cast to size_t, so the -1 of a failed LayerIndex can be passed
    // straight in.
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers.size()) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

const AnimationClip* AnimatorController::ClipOf(const AnimatorState& state) const {
    return FindClip(state.clip.empty() ? state.name : state.clip);
}

int AnimatorController::ParameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
