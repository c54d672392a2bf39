#pragma once
// Keeps a view's content clear of the cut-out and of a native banner at the bottom: on a cut-out screen the
// rectangle is inset 90 at the top and 102 (+ the banner) at the bottom; elsewhere only the banner insets it.
// Put it on a stretched rectangle inside a view; the view finds the first one as its safeArea.

#include "engine/core/Component.h"

namespace UI {

class CutoutSafeArea : public engine::Component {
public:
    bool isDisposeBannerOffice = true;  // accept bottom offsets from a native banner
    float officeBottom = 0.0f;          // extra bottom margin for a native banner

    // Applies the margins now (also whenever the component is enabled).
    void setSaveArea();
    // A native banner's height (0 when it hides): stored and applied, unless banners are ignored here.
    void SetOfficeBottom(float value);

protected:
    void OnEnable() override;
};

}  // namespace UI
