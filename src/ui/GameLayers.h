#pragma once
// The game's render layers and sorting layers. The engine knows only "Default": RegisterGameLayers names the rest
// for it (RegisterUIComponents calls it), before templates that name them are built. Safe to call twice.

namespace UI {

struct GameLayers {
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int OutUI = 8;      // views beneath the top of the context stack: not drawn by the UI camera
    static constexpr int ForwardUI = 9;  // drawn by the UI camera
};

void RegisterGameLayers();

}  // namespace UI
