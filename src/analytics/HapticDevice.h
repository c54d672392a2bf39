#pragma once
// What vibrates when the game gives the player a pulse (a merge, the vibration switch turned on). On the desktop
// it is the rumble of a connected game controller, and nothing when none is connected; an Android build installs
// its vibrator here instead. Main thread only.

#include <memory>

class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    // Something can vibrate now (the settings show the vibration switch only then).
    virtual bool IsAvailable() = 0;
    // One light pulse; nothing when nothing can vibrate.
    virtual void Pulse() = 0;

    // The installed device: the desktop's controller rumble unless another was installed.
    static HapticDevice& Current();
    // Installs `device` (tests, other platforms); null goes back to the desktop's.
    static void Install(std::shared_ptr<HapticDevice> device);
};

// The desktop's device: every connected game controller that can rumble gives a short light rumble.
class ControllerRumble : public HapticDevice {
public:
    ~ControllerRumble() override;
    bool IsAvailable() override;
    void Pulse() override;

private:
    // Opens the controllers connected since the last look; false when the controller subsystem cannot start.
    bool Refresh();

    bool started_ = false;
    bool failed_ = false;
    std::unique_ptr<struct OpenControllers> open_;
};
