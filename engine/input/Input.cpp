/*
 * Stamps a key with the frame of its last press and release, then compares the stamps with the
 * running frame, so nothing needs clearing between frames.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

#include <SDL_keycode.h>

namespace engine {

Input& Input::Of(Engine& engine) { return UiSystem::Of(engine).Keys(); }

bool Input::GetKeyDown(std::int32_t key) const {
    const auto it = keys_.find(key);
    // Frame 0 is ruled out because 0 is also the stamp of a key not yet pressed.
    return it != keys_.end() && it->second.downFrame == engine_.FrameCount() && engine_.FrameCount() != 0;
}

bool Input::GetKeyUp(std::int32_t key) const {
    const auto it = keys_.find(key);
    return it != keys_.end() && it->second.upFrame == engine_.FrameCount() && engine_.FrameCount() != 0;
}

bool Input::GetKey(std::int32_t key) const {
    const auto it = keys_.find(key);
    return it != keys_.end() && it->second.held;
}

bool Input::BackKeyDown() const { return GetKeyDown(SDLK_ESCAPE) || GetKeyDown(SDLK_AC_BACK); }

void Input::OnKey(const KeyEvent& key) {
    // A repeat would renew downFrame and make a held key read as newly pressed.
    if (key.repeat) return;
    State& state = keys_[key.key];
    // Events arrive in the Input phase, so the frame running is the frame they belong to.
    if (key.down) {
        state.held = true;
        state.downFrame = engine_.FrameCount();
    } else {
        state.held = false;
        state.upFrame = engine_.FrameCount();
    }
}

}  // namespace engine
