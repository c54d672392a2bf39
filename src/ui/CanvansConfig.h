#pragma once
// How a view's canvas is set up: its camera type and the canvas scaler's match rule.

#include "engine/ui/CanvasScaler.h"
#include "ui/CameraType.h"

#include <string>

namespace UI {

// An aggregate; CanvansConfig{} is what an entry built without one gets (Normal, match width or height, 0).
class CanvansConfig {
public:
    static const CanvansConfig NORMAL_CANVANS_CONFIG;   // (Normal, expand, 1)
    static const CanvansConfig DIALOG_CANVANS_CONFIG;   // (Dialog, expand, 1)
    static const CanvansConfig OVERLAY_CANVANS_CONFIG;  // (Overlay, expand, 1)

    CameraType cameraType = CameraType::Normal;
    engine::ScreenMatchMode screenMatchMode = engine::ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // blend of mode MatchWidthOrHeight: 0 = width, 1 = height

    // "cameraType:Dialog,screenMatchMode:1,matchWidthOrHeight:1".
    std::string ToString() const;

    friend bool operator==(const CanvansConfig&, const CanvansConfig&) = default;
};

inline constexpr CanvansConfig CanvansConfig::NORMAL_CANVANS_CONFIG{CameraType::Normal,
                                                                    engine::ScreenMatchMode::Expand, 1.0f};
inline constexpr CanvansConfig CanvansConfig::DIALOG_CANVANS_CONFIG{CameraType::Dialog,
                                                                    engine::ScreenMatchMode::Expand, 1.0f};
inline constexpr CanvansConfig CanvansConfig::OVERLAY_CANVANS_CONFIG{CameraType::Overlay,
                                                                     engine::ScreenMatchMode::Expand, 1.0f};

}  // namespace UI
