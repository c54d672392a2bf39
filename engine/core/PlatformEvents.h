#pragma once
// What the host hands the engine from the window system: pointer and key events, already in design space.

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

enum class PointerAction { Down = 0, Up = 1, Move = 2 };

struct PointerEvent {
    PointerAction action = PointerAction::Move;
    int button = 0;               // 1 left, 2 middle, 3 right; 0 for a move without a button change
    Vector2 position;             // design units, origin lower-left, y up (the UI's space)
    Vector2 screenPosition;       // design pixels, origin top-left, y down (the drawing space)
    std::uint32_t timestampMs = 0;
};

struct KeyEvent {
    std::int32_t key = 0;         // SDL_Keycode (SDLK_ESCAPE is the phone's back key)
    std::int32_t scancode = 0;    // SDL_Scancode
    bool down = false;
    bool repeat = false;
    std::uint16_t modifiers = 0;  // SDL_Keymod
};

}  // namespace engine
