#pragma once
// A piece of a view that animates along with it: an animated view calls OnEnter and OnExit on each of its
// sub-animations (its `anims`) when it enters and exits. An exception from one is logged; the others still run.

#include "engine/core/Component.h"

namespace UI {

class SubAnimation : public engine::Component {
public:
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;

protected:
    SubAnimation() = default;
};

}  // namespace UI
