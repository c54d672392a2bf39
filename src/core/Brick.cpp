/*
 * Registers the brick's fields and funnels both tap entry points into the overload without pointer
 * data, so overriding that one changes real and automatic taps alike.
 */
#include "core/Brick.h"
#include "core/CoreComponents.h"

#include "engine/core/Log.h"
#include "engine/template/ComponentRegistry.h"

void RegisterBrickType() {
    engine::RegisterComponent<Brick>("Brick")
        .Field("isActive", &Brick::isActive)
        .Field("sprite", &Brick::sprite);
}

void Brick::OnPointerClick(engine::PointerEventData&) { OnPointerClick(); }

void Brick::OnPointerClick() {
    if (isActive) {
        PointerClick.Invoke(this);
        return;
    }
    engine::Log::Info(Name() + " active:" + (isActive ? "True" : "False"));
}
