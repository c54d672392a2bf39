#pragma once
// Picks the canvas scaler's match for the screen when it starts: screens narrower than the 1080 × 1920
// reference (taller phones) match width, all others match height.

#include "engine/core/Component.h"

namespace UI {

class UIAdaptive : public engine::Component {
public:
    float standard_width = 1080.0f;
    float standard_height = 1920.0f;
    float device_width = 0.0f;   // the screen when the component started
    float device_height = 0.0f;
    float adjustor = 0.0f;       // reference aspect / screen aspect, when the screen is the narrower one

    // Records the screen and sets the scaler on this object (what Start does).
    void Adapt();

protected:
    void Start() override;
};

}  // namespace UI
