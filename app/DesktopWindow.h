#pragma once
// What a desktop player expects of the game's window: its icon, and full screen on F11 or Alt+Enter, remembered
// in the system preferences ("Fullscreen": 1 full screen, 0 or absent a window) for the next start.

#include "engine/core/Host.h"

#include <filesystem>

namespace desktop {

inline constexpr const char* kFullscreenKey = "Fullscreen";

// Gives the window its icon (`icon`, a PNG), goes full screen when the player left it so, and listens for the
// keys. Does nothing headless.
void SetUpWindow(engine::Host& host, const std::filesystem::path& icon);

}  // namespace desktop
