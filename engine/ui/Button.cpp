/*
 * Sends pointer clicks and presses from code through the same interactability check.
 */
#include "engine/ui/Button.h"

namespace engine {

bool Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace engine
