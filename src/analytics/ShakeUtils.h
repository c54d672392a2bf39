#pragma once
// ShakeUtils: the short vibration on a merge, and the player's switch for it (stored in the system preference
// store under "KEY_SHAKE_SWITCH": 1 on, 0 off, absent on). A pulse that the switch allows is counted, logged
// and given to the haptic device (HapticDevice.h: on the desktop a game controller's rumble). Main thread only.

#include "util/ComponentSingleton.h"

class ShakeUtils : public ComponentSingleton<ShakeUtils> {
public:
    static constexpr const char* KEY_SHAKE_SWITCH = "KEY_SHAKE_SWITCH";

    // Vibration allowed.
    bool IsEnable() const { return isEnable; }
    // Sets the switch and stores it at once.
    void SetIsEnable(bool value);
    // The light-impact pulse, when the switch allows it.
    void ShakeSuccess();

    // Pulses given so far (the switch allowed them).
    int PulseCount() const { return pulses_; }

protected:
    void onAwake() override;

private:
    bool isEnable = true;
    int pulses_ = 0;
};
