/*
 * Keeps the vibration switch in step with its stored preference and passes a pulse to the current
 * haptic device only while the switch is on.
 */
#include "analytics/ShakeUtils.h"

#include "analytics/HapticDevice.h"
#include "config/SystemPrefs.h"

#include "engine/core/Log.h"

void ShakeUtils::onAwake() { isEnable = SystemPrefs::Instance().GetInt(KEY_SHAKE_SWITCH, 1) == 1; }

void ShakeUtils::SetIsEnable(bool value) {
    isEnable = value;
    SystemPrefs& prefs = SystemPrefs::Instance();
    prefs.SetInt(KEY_SHAKE_SWITCH, value ? 1 : 0);
    prefs.Flush();
}

void ShakeUtils::ShakeSuccess() {
    if (!isEnable) return;
    // Counted even when no device can vibrate.
    ++pulses_;
    engine::Log::Info("ShakeUtils ShakeSuccess");
    HapticDevice::Current().Pulse();
}
