/*
 * Turns pointer and key input into InputController's static events, so a subscriber hears both
 * sources alike. A press resets the drag state, drags raise steps, and the click counts as a tap
 * only if no step came.
 */
#include "media/InputController.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

#include <SDL_keycode.h>

void PointerInputController::OnPointerDown(engine::PointerEventData& data) {
    lastPosition_ = data.position;
    isMoved = false;
}

void PointerInputController::OnDrag(engine::PointerEventData& data) {
    const float moved = data.position.x - lastPosition_.x;
    if (moved >= moveThreshold) OnRight();
    else if (moved <= -moveThreshold) OnLeft();
    else return;
    // The next step is measured from here: pressed at 100, a drag to 185 raises Right and the next
    // needs 265; one jump of 250 raises a single event.
    lastPosition_ = data.position;
    isMoved = true;
}

void PointerInputController::OnPointerClick(engine::PointerEventData& data) {
    if (isMoved) return;
    const float moved = data.position.x - data.pressPosition.x;
    if (moved > swipeThreshold) OnRight();
    else if (moved < -swipeThreshold) OnLeft();
    else OnDown();
}

void StandaloneInputController::Update() {
    const engine::Input& input = engine::Input::Of(GetEngine());
    if (input.GetKeyDown(SDLK_LEFT)) OnLeft();
    if (input.GetKeyDown(SDLK_RIGHT)) OnRight();
    if (input.GetKeyDown(SDLK_DOWN)) OnDown();
}
