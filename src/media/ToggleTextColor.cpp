/*
 * Recolours a label on each change of its toggle, from the subscription made in Start until
 * OnDestroy ends it.
 */
#include "media/ToggleTextColor.h"

#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

void ToggleTextColor::Start() {
    if (engine::Toggle* target = toggle.Get())
        subscription_ = target->onValueChanged.Subscribe([this](bool on) { Show(on); });
}

void ToggleTextColor::OnDestroy() {
    // An id of 0 means that Start found no toggle.
    if (engine::Toggle* target = toggle.Get(); target && subscription_) target->onValueChanged.Unsubscribe(subscription_);
    subscription_ = 0;
}

void ToggleTextColor::Show(bool on) {
    if (engine::Text* label = text.Get()) label->SetColor(on ? selectedColor : normalColor);
}
