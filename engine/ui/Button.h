#pragma once
// A button: a click on it (press and release on it, no drag taken elsewhere) raises onClick while it is
// interactable. Press() raises it from code (a key bound to the button).

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Button() = default;

    Event<> onClick;

    // Raises onClick when the button is active and interactable; false when it did not.
    bool Press();

    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace engine
