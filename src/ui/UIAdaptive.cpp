/*
 * Compares the screen's aspect with the reference and sets the canvas scaler to match.
 */
#include "ui/UIAdaptive.h"

#include "engine/ui/CanvasScaler.h"
#include "ui/ScreenCutout.h"

namespace UI {

void UIAdaptive::Start() { Adapt(); }

void UIAdaptive::Adapt() {
    const engine::Vector2 screen = ScreenCutout::ScreenSize();
    device_width = screen.x;
    device_height = screen.y;
    const float standardAspect = standard_width / standard_height;
    // A screen without height takes the reference aspect, which avoids a division by zero.
    const float deviceAspect = device_height > 0.0f ? device_width / device_height : standardAspect;
    // 1080 × 2400 gives 0.45 against 0.5625, so adjustor becomes 1.25 and the match 0 (width).
    if (deviceAspect < standardAspect) adjustor = standardAspect / deviceAspect;
    if (auto* scaler = GetComponent<engine::CanvasScaler>()) scaler->SetMatchWidthOrHeight(adjustor == 0.0f ? 1.0f : 0.0f);
}

}  // namespace UI
