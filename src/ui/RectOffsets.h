#pragma once
// The edges of a rectangle relative to its anchors: offsetMin is the lower-left corner's offset from the lower-left
// anchor, offsetMax the upper-right corner's from the upper-right anchor. Setting one edge pair moves only those
// edges (size and position change together; the other corner stays where it is).

#include "engine/core/RectTransform.h"

namespace UI {

inline engine::Vector2 OffsetMin(const engine::RectTransform& t) {
    return {t.anchoredPosition.x - t.sizeDelta.x * t.pivot.x, t.anchoredPosition.y - t.sizeDelta.y * t.pivot.y};
}

inline engine::Vector2 OffsetMax(const engine::RectTransform& t) {
    return {t.anchoredPosition.x + t.sizeDelta.x * (1 - t.pivot.x),
            t.anchoredPosition.y + t.sizeDelta.y * (1 - t.pivot.y)};
}

inline void SetOffsetMin(engine::RectTransform& t, engine::Vector2 value) {
    const engine::Vector2 shift = value - OffsetMin(t);
    t.sizeDelta -= shift;
    t.anchoredPosition += engine::Vector2{shift.x * (1 - t.pivot.x), shift.y * (1 - t.pivot.y)};
}

inline void SetOffsetMax(engine::RectTransform& t, engine::Vector2 value) {
    const engine::Vector2 shift = value - OffsetMax(t);
    t.sizeDelta += shift;
    t.anchoredPosition += engine::Vector2{shift.x * t.pivot.x, shift.y * t.pivot.y};
}

}  // namespace UI
