#pragma once
// The screen area an ad is drawn in: a native-ad slot (ui/NativeAdSlot) as the ad managers see it.

#include "engine/core/Math.h"

namespace engine {
class Node;
}

class NativeAdArea {
public:
    virtual ~NativeAdArea() = default;
    // The rectangle the ad must cover (nullptr when it is gone).
    virtual engine::Node* AdRoot() const = 0;
    // Screen pixels per reference unit for this slot.
    virtual engine::Vector2 AdScale() const = 0;
};
