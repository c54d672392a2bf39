#pragma once
// Pause: holds the game's clock while the object carrying it is enabled (time scale 0), and lets it run again
// (time scale 1) once no enabled Pause is left, so two dialogs that both hold the game do not free it early.
// Game-time tweens, timers and animations stop meanwhile; real-time ones go on.

#include "engine/core/Component.h"

class Pause : public engine::Component {
public:
    // Enabled Pause components of the running engine.
    static int ActiveCount();

protected:
    void OnEnable() override;
    void OnDisable() override;
};
