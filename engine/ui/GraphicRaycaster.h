#pragma once
// Marks a canvas as taking pointer hits: graphics under a canvas with an enabled GraphicRaycaster (on it or on a
// canvas above it) can be hit; graphics of canvases without one let the pointer through.

#include "engine/core/Component.h"

namespace engine {

class GraphicRaycaster : public Component {
public:
    GraphicRaycaster() = default;
};

}  // namespace engine
