#pragma once
// What a frame draws again: all of it, a part, or nothing (see Engine::SetRedrawPlanner).

namespace engine {

struct RedrawPlan {
    enum class Kind { Whole, Part, Nothing };
    Kind kind = Kind::Whole;
    int x = 0, y = 0, width = 0, height = 0;  // a part, in design pixels, x and y from the top-left
};

}  // namespace engine
