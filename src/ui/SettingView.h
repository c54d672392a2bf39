#pragma once
// The settings dialog: an animated view that hosts the switches (sound, music, vibration, notifications).
// It shows itself and plays "OnEnter" on entry, and hides when its exit animation ends.

#include "ui/AnimateView.h"

namespace UI {

class SettingView : public AnimateView {
public:
    static constexpr const char* kVibrationRow = "Panel/Switches/Vibration";

    // Also shows the vibration row only when something can vibrate (HapticDevice).
    void OnEnter(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;
};

}  // namespace UI
