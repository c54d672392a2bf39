#pragma once
// Whether the screen has a cut-out (notch), and the fixed margins kept clear of it, in canvas units of the
// 1080 × 1920 reference. Main thread only.

#include "engine/core/Math.h"

#include <optional>
#include <string>

namespace UI {

class ScreenCutout {
public:
    ScreenCutout() = delete;

    // True for 1125 × 2436, 828 × 1792 and 1242 × 2688 screens; otherwise true exactly when the screen height
    // differs from the height of the platform's safe area.
    static bool IsCutoutScreen();
    static float GetTopHeight() { return 90.0f; }
    static float GetBottomHeight() { return 102.0f; }

    // The screen the UI lays out against, in pixels (1080 × 1920 without an engine).
    static engine::Vector2 ScreenSize();
    // The platform's safe area in pixels: the whole screen unless a device layer (or a test) reported one.
    static engine::Rect SafeArea();
    // Reports the platform's safe area; none goes back to the whole screen.
    static void SetSafeArea(std::optional<engine::Rect> area);
};

// "(x:0.00, y:0.00, width:1080.00, height:1920.00)", the way the safe area is logged.
std::string RectText(engine::Rect rect);

}  // namespace UI
