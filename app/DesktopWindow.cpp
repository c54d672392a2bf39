/*
 * Applies the stored full-screen choice at start and keeps it current from a key handler, which
 * holds `host` by reference and so relies on it outliving the subscription.
 */
#include "app/DesktopWindow.h"

#include "config/SystemPrefs.h"

#include "engine/core/Engine.h"
#include "engine/core/PlatformEvents.h"

#include <SDL.h>

namespace desktop {

void SetUpWindow(engine::Host& host, const std::filesystem::path& icon) {
    if (!host.Window()) return;
    host.SetWindowIcon(icon);
    if (SystemPrefs::Instance().GetInt(kFullscreenKey, 0) == 1) host.SetFullscreen(true);
    host.GetEngine().onKey.Subscribe([&host](const engine::KeyEvent& key) {
        // A held key sends repeats, which would flip the window back and forth.
        if (!key.down || key.repeat) return;
        const bool alt = (key.modifiers & KMOD_ALT) != 0;
        if (key.key != SDLK_F11 && !(alt && (key.key == SDLK_RETURN || key.key == SDLK_KP_ENTER))) return;
        // A refused switch leaves the stored choice as it was.
        if (!host.SetFullscreen(!host.IsFullscreen())) return;
        SystemPrefs& prefs = SystemPrefs::Instance();
        prefs.SetInt(kFullscreenKey, host.IsFullscreen() ? 1 : 0);
        prefs.Flush();
    });
}

}  // namespace desktop
