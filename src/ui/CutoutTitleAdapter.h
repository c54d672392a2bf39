#pragma once
// A title bar that reaches up behind the cut-out: on a cut-out screen its top edge moves up 90 and its height
// grows by 90. Put it on a bar anchored to the top of its view, with its own height as defaultHeight.

#include "engine/core/Component.h"

namespace UI {

class CutoutTitleAdapter : public engine::Component {
public:
    float defaultHeight = 0.0f;  // the bar's height on a screen without cut-out

    // The top edge: at the anchors, or 90 above them on a cut-out screen.
    void setSaveArea();
    // The height: defaultHeight, plus 90 on a cut-out screen; the width stays.
    void setRectHeight();

protected:
    void OnEnable() override;
};

}  // namespace UI
