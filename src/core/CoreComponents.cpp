#include "core/CoreComponents.h"

#include "engine/ui/UiComponents.h"
#include "media/MediaComponents.h"

void RegisterCoreComponents() {
    // The bricks name UI types (images, texts) in their properties,
    engine::RegisterUiComponents();
    // and media widgets (the grey look of a brick at game over).
    RegisterMediaComponents();
    RegisterBrickType();
    RegisterNumberedBrickType();
    RegisterBrickLightType();
    RegisterBaseGameControllerType();
    RegisterGameControllerType();
}
