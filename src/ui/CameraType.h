#pragma once
// How a view sits among the others: a full-screen view hides what lies beneath it while it is on top; dialogs
// and overlays leave it visible; overlays are also drawn over the screen instead of through the UI camera.

#include <cstdint>
#include <string_view>

namespace UI {

enum class CameraType : std::int32_t {
    Normal = 0,
    Dialog = 1,
    Overlay = 2,
};

// "Normal", "Dialog", "Overlay" (the number for any other value).
std::string_view CameraTypeName(CameraType type);

}  // namespace UI
