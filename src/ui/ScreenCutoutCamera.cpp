/*
 * Picks one of two viewports by the cut-out test and applies it to the camera.
 */
#include "ui/ScreenCutoutCamera.h"

#include "engine/render/Camera.h"
#include "ui/ScreenCutout.h"

namespace UI {

void ScreenCutoutCamera::Start() { RefreshViewRect(); }

engine::Rect ScreenCutoutCamera::GetViewrectSize() const {
    return ScreenCutout::IsCutoutScreen() ? cutoutSize : normalSize;
}

void ScreenCutoutCamera::RefreshViewRect() {
    // A camera set beforehand is kept; the lookup only fills an empty handle.
    if (!_camera) _camera = engine::HandleOf(GetComponent<engine::Camera>());
    if (engine::Camera* camera = _camera.Get()) camera->SetViewportRect(GetViewrectSize());
}

}  // namespace UI
