#pragma once
// Brick: a tappable cell object. A tap on it raises PointerClick while it is active; an inactive brick (a
// masked one in the tutorial) only logs the refused tap.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/input/EventHandlers.h"
#include "engine/ui/Image.h"

class Brick : public engine::Component, public engine::IPointerClickHandler {
public:
    // Whether taps are passed on.
    bool isActive = true;
    // Raised with this brick on a tap while isActive.
    engine::Event<Brick*> PointerClick;
    // The picture of the brick.
    engine::Handle<engine::Image> sprite;

    // The UI tap handler.
    void OnPointerClick(engine::PointerEventData& data) override;
    // The same tap without pointer data (automatic play delivers its taps this way).
    virtual void OnPointerClick();
};
