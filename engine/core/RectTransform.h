#pragma once
// The rectangle transform of a node, kept as plain data: the layout code turns it into rectangles.
// Coordinates are UI units of the design (the host's design size), y up.

#include "engine/core/Math.h"

namespace engine {

struct RectTransform {
    Vector2 anchorMin{0.5f, 0.5f};   // lower-left anchor, as a fraction of the parent's rectangle
    Vector2 anchorMax{0.5f, 0.5f};   // upper-right anchor
    Vector2 pivot{0.5f, 0.5f};       // the point the rectangle is placed and scaled around, as a fraction of it
    Vector2 anchoredPosition{};      // pivot's offset from the anchors' reference point
    Vector2 sizeDelta{100.0f, 100.0f};  // size beyond the anchors' span (the size itself when the anchors meet)
    Vector3 localScale{1.0f, 1.0f, 1.0f};
    float localRotation = 0.0f;      // about z, degrees, counter-clockwise

    friend bool operator==(const RectTransform&, const RectTransform&) = default;
};

}  // namespace engine
