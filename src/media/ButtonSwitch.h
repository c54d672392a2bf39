#pragma once
// Small button widgets: an on/off switch by objects or by sprites, a key bound to a button, a link, and quit.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/resources/SpriteResource.h"

#include <SDL_keycode.h>

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Button;
class Node;
}  // namespace engine

// Enables a button and shows `onGo` (enabled) or `offGo` (disabled).
class ButtonSwitchObj : public engine::Component {
public:
    engine::Handle<engine::Button> btn;
    engine::Handle<engine::Node> onGo;
    engine::Handle<engine::Node> offGo;

    void SetButtonEnable(bool enable);
};

// Enables the button on this object and shows `spriteOn` or `spriteOff` on its image.
class ButtonSwitchSprite : public engine::Component {
public:
    std::shared_ptr<const engine::Sprite> spriteOn;
    std::shared_ptr<const engine::Sprite> spriteOff;

    void SetButtonEnable(bool enable);
};

// Clicks the button on this object when `keyCode` is released (the back key by default) and it is interactive.
class ClickEventBinding : public engine::Component {
public:
    std::int32_t keyCode = SDLK_ESCAPE;

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Handle<engine::Button> keyButton;
};

// A click opens `url` in the system browser (http and https links only).
class OpenUrlButton : public engine::Component {
public:
    std::string url;
    // Opens `url` when it is a web link; false (warning logged) otherwise.
    bool Open() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Event<>::Id subscription_ = 0;
};

// A click quits the game.
class QuitButton : public engine::Component {
protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Event<>::Id subscription_ = 0;
};
