#pragma once
// A nested canvas or particle group inside a view that must draw in the view's band of sorting orders: the UI
// manager calls RefreshLayer with the view canvas's order whenever the views are reordered.

#include "engine/core/Component.h"

namespace UI {

class BaseAutoLayer : public engine::Component {
public:
    // Puts this object's drawing just above `targetLayer`, the sorting order of the view's canvas.
    virtual void RefreshLayer(int targetLayer) = 0;

protected:
    BaseAutoLayer() = default;
    // The validation hook: re-collects what the component drives (when it wakes, and from templates).
    virtual void OnValidate() {}
    void Awake() override { OnValidate(); }
};

}  // namespace UI
