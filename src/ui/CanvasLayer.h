#pragma once
// A nested canvas inside a view that draws above the view's own canvas: sorting layer "ForwardUI", order
// view order + own sibling index + 1.

#include "engine/core/Handle.h"
#include "ui/BaseAutoLayer.h"

namespace engine {
class Canvas;
}

namespace UI {

class CanvasLayer : public BaseAutoLayer {
public:
    engine::Handle<engine::Canvas> selfCanvas;  // the canvas on this object unless set

    void RefreshLayer(int targetLayer) override;
};

}  // namespace UI
