/*
 * Turns the cut-out heights and the banner height into offsets of its own rectangle, recomputed in
 * full on enabling and on each accepted banner change.
 */
#include "ui/CutoutSafeArea.h"

#include "engine/core/Log.h"
#include "ui/RectOffsets.h"
#include "ui/ScreenCutout.h"

namespace UI {

void CutoutSafeArea::setSaveArea() {
    engine::Log::Info("Screen.safeArea " + RectText(ScreenCutout::SafeArea()));
    engine::RectTransform& rect = Transform();
    if (ScreenCutout::IsCutoutScreen()) {
        // Up is positive, so the top inset is negative: 90, 102 and a banner of 50 give -90 and
        // 152.
        SetOffsetMax(rect, {0.0f, -ScreenCutout::GetTopHeight()});
        SetOffsetMin(rect, {0.0f, ScreenCutout::GetBottomHeight() + officeBottom});
    } else {
        SetOffsetMax(rect, {0.0f, 0.0f});
        SetOffsetMin(rect, {0.0f, officeBottom});
    }
}

void CutoutSafeArea::OnEnable() { setSaveArea(); }

void CutoutSafeArea::SetOfficeBottom(float value) {
    if (!isDisposeBannerOffice) return;
    officeBottom = value;
    setSaveArea();
}

}  // namespace UI
