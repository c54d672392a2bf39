#pragma once
// Sizes a root canvas for the screen: the canvas is the screen divided by the scale factor, so a design of the
// reference resolution fits screens of other sizes. ConstantPixelSize uses scaleFactor as given; ScaleWithScreenSize compares
// the screen with the reference resolution by the match mode:
//   MatchWidthOrHeight: blend of the width and height ratios in log space (0 = width, 1 = height);
//   Expand: the smaller ratio (the whole design stays visible, the canvas grows in one direction);
//   Shrink: the larger ratio (the design fills the screen, the canvas shrinks in one direction).
// Only a scaler on a root canvas takes effect.

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

enum class ScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode : int { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
public:
    CanvasScaler() = default;

    ScaleMode UiScaleMode() const { return scaleMode_; }
    void SetUiScaleMode(ScaleMode mode) { scaleMode_ = mode; }
    Vector2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 resolution) { referenceResolution_ = resolution; }
    ScreenMatchMode GetScreenMatchMode() const { return matchMode_; }
    void SetScreenMatchMode(ScreenMatchMode mode) { matchMode_ = mode; }
    // 0 = match width, 1 = match height (clamped to 0..1).
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match);
    // ConstantPixelSize only.
    float ScaleFactorSetting() const { return constantScale_; }
    void SetScaleFactorSetting(float scale) { constantScale_ = scale; }

    // Screen pixels per canvas unit on a screen of `screenSize` pixels.
    float ScaleFactorFor(Vector2 screenSize) const;
    // The scale-with-screen-size rule on its own (reference sizes of 0 give 1).
    static float ComputeScaleFactor(Vector2 screenSize, Vector2 referenceResolution, ScreenMatchMode mode,
                                    float matchWidthOrHeight);

private:
    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution_{static_cast<float>(kDefaultScreenWidth), static_cast<float>(kDefaultScreenHeight)};
    ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float match_ = 0.0f;
    float constantScale_ = 1.0f;
};

}  // namespace engine
