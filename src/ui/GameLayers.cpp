#include "ui/GameLayers.h"

#include "engine/core/Layers.h"
#include "engine/ui/SortingLayers.h"

namespace UI {

void RegisterGameLayers() {
    engine::Layers::SetName(GameLayers::TransparentFX, "TransparentFX");
    engine::Layers::SetName(GameLayers::IgnoreRaycast, "Ignore Raycast");
    engine::Layers::SetName(GameLayers::Water, "Water");
    engine::Layers::SetName(GameLayers::UI, "UI");
    engine::Layers::SetName(GameLayers::OutUI, "OutUI");
    engine::Layers::SetName(GameLayers::ForwardUI, "ForwardUI");
    // Views and their nested canvases sort above everything on "Default".
    engine::SortingLayers::Add("ForwardUI");
}

}  // namespace UI
