#pragma once
// Clips everything below its node to the node's rectangle (its screen-aligned bounds): drawing and pointer
// hits alike. Masks nest by intersection. A scroll view's viewport carries one.

#include "engine/core/Component.h"

namespace engine {

class RectMask2D : public Component {
public:
    RectMask2D() = default;
};

}  // namespace engine
