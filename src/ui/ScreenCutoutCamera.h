#pragma once
// A camera that keeps off the cut-out: on a cut-out screen it draws into a viewport 2 % in from the top and the
// bottom, elsewhere into the whole screen.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
}

namespace UI {

class ScreenCutoutCamera : public engine::Component {
public:
    engine::Rect cutoutSize{0.0f, 0.02f, 1.0f, 0.96f};  // viewport on a cut-out screen, fractions of the screen
    engine::Rect normalSize{0.0f, 0.0f, 1.0f, 1.0f};    // viewport elsewhere
    engine::Handle<engine::Camera> _camera;             // the camera on this object unless set

    // Sets the camera's viewport to the rectangle that applies (runs when the component starts).
    void RefreshViewRect();
    // cutoutSize on a cut-out screen, else normalSize.
    engine::Rect GetViewrectSize() const;

protected:
    void Start() override;
};

}  // namespace UI
