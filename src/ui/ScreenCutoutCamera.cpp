#include "ui/ScreenCutoutCamera.h"

#include "engine/render/Camera.h"
#include "engine/template/ComponentRegistry.h"
#include "ui/ScreenCutout.h"

namespace UI {

[[maybe_unused]] static const auto& kScreenCutoutCameraType =
    engine::RegisterComponent<ScreenCutoutCamera>("ScreenCutoutCamera")
        .Field("cutoutSize", &ScreenCutoutCamera::cutoutSize)
        .Field("normalSize", &ScreenCutoutCamera::normalSize)
        .Field("_camera", &ScreenCutoutCamera::_camera);

engine::Rect ScreenCutoutCamera::GetViewrectSize() const {
    return ScreenCutout::IsCutoutScreen() ? cutoutSize : normalSize;
}

void ScreenCutoutCamera::RefreshViewRect() {
    if (!_camera) _camera = engine::HandleOf(GetComponent<engine::Camera>());
    if (engine::Camera* camera = _camera.Get()) camera->SetViewportRect(GetViewrectSize());
}

}  // namespace UI
