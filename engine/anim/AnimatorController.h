#pragma once
// Animator controllers: the state machine an Animator runs. Layers (looked up by name; "Base Layer" first by
// convention), each with states that play a clip at a speed, once or looping, and transitions between them on
// triggers, bool parameters and exit times. Immutable once shared; made from JSON (AnimatorJson.h) or by code.

#include "engine/anim/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType : int { Trigger = 0, Bool = 1 };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    bool defaultValue = false;  // bools only
};

struct AnimatorCondition {
    enum class Mode : int {
        Trigger = 0,  // the trigger is set (and is used up by the transition)
        If = 1,       // the bool is true
        IfNot = 2,    // the bool is false
    };
    Mode mode = Mode::Trigger;
    std::string parameter;
};

struct AnimatorTransition {
    std::string from;  // a state of the layer; empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;            // normalised time of `from` (1: the end of its clip) it waits for
    bool canTransitionToSelf = true;  // from any state: a trigger may restart the state it is in
};

struct AnimatorState {
    std::string name;
    std::string clip;  // a clip of the controller's list by name; empty: the clip named like the state, if any
    float speed = 1.0f;
    bool loop = false;
};

struct AnimatorLayer {
    std::string name;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // checked in order, transitions from any state first
};

struct AnimatorController {
    std::string source;  // the resource path it was loaded from ("" when made otherwise)
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    std::vector<AnimatorLayer> layers;
    std::vector<AnimatorParameter> parameters;  // an animator also knows the ones conditions name

    // The clip of this name, or nullptr.
    const AnimationClip* FindClip(std::string_view name) const;
    // Its length in seconds; 0 when there is no such clip.
    float ClipLength(std::string_view name) const;
    // The index of the layer of this name, or -1.
    int LayerIndex(std::string_view name) const;
    // The index of a state of a layer, or -1 (also for a layer out of range).
    int StateIndex(int layer, std::string_view name) const;
    // What a state plays (nullptr for an empty state).
    const AnimationClip* ClipOf(const AnimatorState& state) const;
    // The index of a parameter, or -1.
    int ParameterIndex(std::string_view name) const;
};

}  // namespace engine
