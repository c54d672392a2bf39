/*
 * Turns a screen size into screen pixels per canvas unit, from either the constant setting or the
 * ratios of screen to reference size.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasScaler::SetMatchWidthOrHeight(float match) { match_ = std::clamp(match, 0.0f, 1.0f); }

float CanvasScaler::ScaleFactorFor(Vector2 screenSize) const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize) return constantScale_ > 0.0f ? constantScale_ : 1.0f;
    return ComputeScaleFactor(screenSize, referenceResolution_, matchMode_, match_);
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match) {
    // Keeps zero and negative sizes out of the divisions and logarithms below.
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    const float byWidth = screen.x / reference.x;
    const float byHeight = screen.y / reference.y;
    switch (mode) {
        case ScreenMatchMode::Expand:
            return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink:
            return std::max(byWidth, byHeight);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Blending in log space makes a 2× wider and a 2× narrower screen deviate equally.
            const float t = std::clamp(match, 0.0f, 1.0f);
            // With ratios 2 and 0.5 and t = 0.5 this gives 1 * 0.5 - 1 * 0.5 = 0, so a scale of 1;
            // a plain average would give 1.25.
            const float logScale = std::log2(byWidth) * (1.0f - t) + std::log2(byHeight) * t;
            return std::exp2(logScale);
        }
    }
}

}  // namespace engine
