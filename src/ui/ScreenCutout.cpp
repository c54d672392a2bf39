/*
 * Works out the screen's size and safe area, and from these whether there is a cut-out. A reported
 * safe area is kept in one process-wide optional. While that is empty the whole screen stands in
 * for it, so the height comparison finds no cut-out and only the listed resolutions count as one.
 */
#include "ui/ScreenCutout.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "util/GameUtil.h"

#include <cmath>
#include <string>

namespace UI {

namespace {
// Made on first use, so it exists however early SetSafeArea is called.
std::optional<engine::Rect>& ReportedSafeArea() {
    static std::optional<engine::Rect> area;
    return area;
}
}  // namespace

engine::Vector2 ScreenCutout::ScreenSize() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return {1080.0f, 1920.0f};
    if (engine::UiSystem* ui = engine::UiSystem::Find(*engine)) return ui->ScreenSize();
    const engine::Vector2Int size = engine->ScreenSize();
    return {float(size.x), float(size.y)};
}

engine::Rect ScreenCutout::SafeArea() {
    if (const auto& reported = ReportedSafeArea()) return *reported;
    const engine::Vector2 size = ScreenSize();
    return {0.0f, 0.0f, size.x, size.y};
}

void ScreenCutout::SetSafeArea(std::optional<engine::Rect> area) { ReportedSafeArea() = area; }

bool ScreenCutout::IsCutoutScreen() {
    const engine::Vector2 size = ScreenSize();
    // Rounded rather than cut off, so a width of 1124.9999 still matches 1125.
    const int width = int(std::lround(size.x));
    const int height = int(std::lround(size.y));
    // Phones whose notch the platform did not always report.
    if ((width == 1125 && height == 2436) || (width == 828 && height == 1792) || (width == 1242 && height == 2688))
        return true;
    // Only heights are compared: 2340 against a safe height of 2250 counts as a cut-out, a
    // narrower safe area of full height does not.
    return size.y != SafeArea().height;
}

std::string RectText(engine::Rect rect) {
    return GameUtil::Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", rect.x, rect.y, rect.width,
                            rect.height);
}

}  // namespace UI
