#pragma once
// A picture with named states: shows the sprite of a given name from its list, and can be drawn grey.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/resources/SpriteResource.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class Image;
}

class StatuImage : public engine::Component {
public:
    std::vector<std::shared_ptr<const engine::Sprite>> Sprites;
    engine::Handle<engine::Image> img;  // the image on this object when unset
    engine::MaterialKind material = engine::MaterialKind::Grey;

    // Shows the first sprite of `Sprites` named `name` (none when there is no such sprite); nothing changes when
    // it already shows a sprite of that name.
    void SetSprite(std::string_view name);
    // Drawn with `material` (true) or the plain material (false).
    void SetGray(bool value);

private:
    engine::Image* Target();
};

// An effects switch of its own, stored under "Sfx" in the system preferences (1 on, the default): shows the
// state's icon when it starts and after each change.
class SfxButton : public engine::Component {
public:
    static constexpr const char* KEY_SFX = "Sfx";
    struct State {
        std::shared_ptr<const engine::Sprite> sprite;
    };

    engine::Handle<engine::Image> icon;
    State sfxOn;
    State sfxOff;

    // Whether the switch is on.
    static bool IsOn();
    // Flips and stores the switch, then shows it.
    void ChangeState();

protected:
    void Start() override { Apply(); }

private:
    void Apply();
};
