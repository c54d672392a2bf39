#pragma once
// What a frame draws again: all of it, a part, or nothing (see Engine::SetRedrawPlanner).

#include <array>

namespace engine {

struct RedrawPlan {
    enum class Kind { Whole, Part, Nothing };
    // Design pixels, x and y from the top-left.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // A part is drawn again as up to this many rectangles (things apart on the screen that changed: each
    // particle of a firework), each drawn and presented on its own.
    static constexpr int kMaxAreas = 24;

    Kind kind = Kind::Whole;
    int x = 0, y = 0, width = 0, height = 0;  // a part: the bounds of all its rectangles
    std::array<Area, kMaxAreas> areas{};      // a part: its rectangles (they may overlap)
    int areaCount = 0;
    // When every change since the screen last showed it is a picture moving (or growing) by at most this many
    // output pixels (design pixels × the renderer's scale: a window half the design's size shows a design pixel
    // as half of one), that step (under 1: Nothing, drawn once the steps add up to an output pixel); −1 when
    // something else changed or nothing did. The windowed host spaces the frames of slow motion by it.
    float step = -1.0f;
    // Nothing, though things changed: every change lies under an opaque picture drawn over it (a pulse under a
    // dialog's panel). The engine asks no frame for such motion (see Engine::WantsNextFrame).
    bool hidden = false;
};

}  // namespace engine
