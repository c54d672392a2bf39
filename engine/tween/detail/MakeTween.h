#pragma once
// The one way tweens of a value are made: what to read and write, how many numbers, the end, the length.

#include "engine/tween/Tween.h"
#include "engine/tween/detail/TweenData.h"

#include <array>

namespace engine {
class Engine;
}

namespace engine::detail {

struct TweenSpec {
    Engine* engine = nullptr;  // nullptr: the current engine
    int dims = 0;              // how many numbers (0 to 4)
    std::array<double, 4> to{};
    float duration = 0.0f;         // seconds (or the speed, once SetSpeedBased)
    TweenReader read;              // empty when `from` is given
    TweenWriter write;             // empty for a tween that moves nothing
    const double* from = nullptr;  // the start, for value tweens
    const Node* targetNode = nullptr;
    const Component* targetComponent = nullptr;
    const char* what = "tween";  // for the error without an engine
};

// A tween made from `plan`; an empty handle (and an error log) without an engine.
Tween MakeTween(TweenSpec plan);

}  // namespace engine::detail
