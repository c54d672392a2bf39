#include "ui/SettingView.h"

#include "analytics/HapticDevice.h"

#include "engine/core/Node.h"

namespace UI {

void SettingView::OnEnter(ContextPtr context) {
    AnimateView::OnEnter(context);
    // A switch that could change nothing is not offered: the vibration row shows only when something can vibrate.
    if (engine::Node* vibration = GetNode().Find(kVibrationRow))
        vibration->SetActive(HapticDevice::Current().IsAvailable());
    SetActive(true);
    PlayAnimation("OnEnter", -1, 0.0f);
}

void SettingView::OnExitAnimateEnd(ContextPtr) { SetActive(false); }

}  // namespace UI
