#include "core/CoreComponents.h"

#include "engine/ui/UiComponents.h"

void RegisterCoreComponents() {
    // The bricks name UI types (images, texts) in their properties.
    engine::RegisterUiComponents();
    RegisterBrickType();
    RegisterNumberedBrickType();
    RegisterBrickLightType();
    RegisterBaseGameControllerType();
    RegisterGameControllerType();
}
