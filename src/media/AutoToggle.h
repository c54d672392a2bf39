#pragma once
// A settings switch bound to its stored value: effects, music, vibration or notifications. `openGo` shows while
// the setting is on, `closeGo` while it is off; a click flips it and stores it.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

class AutoToggle : public engine::Component {
public:
    enum class Type : int {
        SoundEffect = 0,
        Music = 1,
        Shock = 2,  // vibration
        Push = 3,   // notifications
    };
    static constexpr const char* KEY_ENABLE_PUSH = "enable_push";  // save file; true is shown as off

    Type type = Type::SoundEffect;
    engine::Handle<engine::Button> btn;  // the button on the same object, when left unset
    engine::Handle<engine::Node> openGo;
    engine::Handle<engine::Node> closeGo;
    int value = 0;  // unused

    // The setting's muted (off) state as stored now.
    bool IsMuted() const;
    // Flips the setting, stores it and shows it (what a click does).
    void Toggle();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ShowState();
    engine::Event<>::Id subscription_ = 0;
};
