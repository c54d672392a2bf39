/*
 * Moves a title bar's top edge and then sets its height from the same cut-out height, each time it
 * is enabled.
 */
#include "ui/CutoutTitleAdapter.h"

#include "ui/RectOffsets.h"
#include "ui/ScreenCutout.h"
#include "ui/UIExtension.h"

namespace UI {

void CutoutTitleAdapter::OnEnable() {
    setSaveArea();
    setRectHeight();
}

void CutoutTitleAdapter::setSaveArea() {
    const float top = ScreenCutout::IsCutoutScreen() ? ScreenCutout::GetTopHeight() : 0.0f;
    SetOffsetMax(Transform(), {0.0f, top});
}

void CutoutTitleAdapter::setRectHeight() {
    const float extra = ScreenCutout::IsCutoutScreen() ? ScreenCutout::GetTopHeight() : 0.0f;
    // Starts from defaultHeight, not the current height, so repeated enabling does not add up: 100
    // gives 190 each time.
    UIExtension::SetHeight(Transform(), defaultHeight + extra);
}

}  // namespace UI
