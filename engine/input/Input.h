#pragma once
// Keys by frame, fed by the host's key events: GetKeyDown is true in the frame a key went down, GetKeyUp in
// the frame it came up, GetKey while it is held. Escape is the phone's back key (SDLK_AC_BACK counts too).
// Key codes are SDL_Keycode values (SDLK_LEFT, ...).

#include "engine/core/PlatformEvents.h"

#include <cstdint>
#include <unordered_map>

namespace engine {

class Engine;

class Input {
public:
    explicit Input(Engine& engine) : engine_(engine) {}

    // The keys of the live engine's UI (made on first use).
    static Input& Of(Engine& engine);

    bool GetKeyDown(std::int32_t key) const;
    bool GetKeyUp(std::int32_t key) const;
    bool GetKey(std::int32_t key) const;
    // The back key (Escape or AC Back) went down this frame.
    bool BackKeyDown() const;

    // A key event from the host (or injected); repeats are ignored.
    void OnKey(const KeyEvent& key);

private:
    struct State {
        bool held = false;
        std::uint64_t downFrame = 0;
        std::uint64_t upFrame = 0;
    };
    Engine& engine_;
    std::unordered_map<std::int32_t, State> keys_;
};

}  // namespace engine
