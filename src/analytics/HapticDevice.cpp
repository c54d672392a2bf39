/*
 * Chooses the device that vibrates and provides the desktop one, which rumbles SDL game
 * controllers. The availability check and the pulse both start by refreshing the list of open
 * controllers, so a controller plugged in or out is noticed at the next call. SDL's controller
 * subsystem starts with the first refresh, and a failed start is remembered, so it is neither
 * retried nor logged again.
 */
#include "analytics/HapticDevice.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

// Lets the header hold the SDL handles through an incomplete type and stay free of SDL. The
// handles are owned: each is closed on unplugging or in ~ControllerRumble.
struct OpenControllers {
    std::vector<SDL_GameController*> controllers;
};

namespace {

constexpr Uint16 kStrength = 0x3000;  // a light touch out of 0xFFFF
constexpr Uint32 kPulseMs = 40;

std::shared_ptr<HapticDevice>& Installed() {
    static std::shared_ptr<HapticDevice> device;
    return device;
}

}  // namespace

HapticDevice& HapticDevice::Current() {
    static ControllerRumble desktop;
    const std::shared_ptr<HapticDevice>& installed = Installed();
    return installed ? *installed : desktop;
}

void HapticDevice::Install(std::shared_ptr<HapticDevice> device) { Installed() = std::move(device); }

ControllerRumble::~ControllerRumble() {
    // Null until the subsystem has started, so a device that was never used makes no SDL calls
    // here.
    if (!open_) return;
    for (SDL_GameController* controller : open_->controllers) SDL_GameControllerClose(controller);
}

bool ControllerRumble::Refresh() {
    if (failed_) return false;
    if (!started_) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            engine::Log::Warning(std::string("no game controllers, so no vibration: ") + SDL_GetError());
            failed_ = true;
            return false;
        }
        started_ = true;
        open_ = std::make_unique<OpenControllers>();
    }
    // Brings SDL's device state up to date before attachment is tested below.
    SDL_GameControllerUpdate();
    // Forget the ones unplugged, open the ones plugged in since.
    std::erase_if(open_->controllers, [](SDL_GameController* controller) {
        if (SDL_GameControllerGetAttached(controller)) return false;
        SDL_GameControllerClose(controller);
        return true;
    });
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (!SDL_IsGameController(index)) continue;
        // An index can shift as devices come and go, while the instance id stays with the
        // connection. Without this comparison each refresh would add the same controller again.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        bool known = false;
        for (SDL_GameController* controller : open_->controllers)
            known = known || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id;
        if (known) continue;
        // A controller that fails to open is skipped and tried again at the next refresh.
        if (SDL_GameController* controller = SDL_GameControllerOpen(index)) open_->controllers.push_back(controller);
    }
    return true;
}

bool ControllerRumble::IsAvailable() {
    if (!Refresh()) return false;
    for (SDL_GameController* controller : open_->controllers)
        if (SDL_GameControllerHasRumble(controller)) return true;
    return false;
}

void ControllerRumble::Pulse() {
    if (!Refresh()) return;
    for (SDL_GameController* controller : open_->controllers)
        if (SDL_GameControllerHasRumble(controller)) SDL_GameControllerRumble(controller, kStrength, kStrength, kPulseMs);
}
