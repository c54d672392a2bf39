#include "ui/CutoutTitleAdapter.h"

#include "engine/template/ComponentRegistry.h"
#include "ui/RectOffsets.h"
#include "ui/ScreenCutout.h"

namespace UI {

[[maybe_unused]] static const auto& kCutoutTitleAdapterType =
    engine::RegisterComponent<CutoutTitleAdapter>("CutoutTitleAdapter")
        .Field("defaultHeight", &CutoutTitleAdapter::defaultHeight);

void CutoutTitleAdapter::setSaveArea() {
    const float top = ScreenCutout::IsCutoutScreen() ? ScreenCutout::GetTopHeight() : 0.0f;
    SetOffsetMax(Transform(), {0.0f, top});
}

void CutoutTitleAdapter::setRectHeight() {
    const float extra = ScreenCutout::IsCutoutScreen() ? ScreenCutout::GetTopHeight() : 0.0f;
    // A bar's vertical anchors meet, so its height is its size delta.
    Transform().sizeDelta.y = defaultHeight + extra;
}

}  // namespace UI
