#pragma once
// UIGray: turns a picture grey and back. The grey look is the image drawn with the grey material (a greyscale
// copy of its sprite); the material it had when this component woke is what SetGray(false) puts back.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Graphic.h"

class UIGray : public engine::Component {
public:
    enum class GrayType : int {
        Renderer = 0,  // a sprite or mesh renderer
        Image = 1,     // a UI image
    };

    GrayType grayType = GrayType::Image;

    // The grey look (true) or the one it had at start (false).
    void SetGray(bool isEnable);
    // Whether the grey look is on.
    bool IsGray() const { return isGray_; }

protected:
    void Awake() override;

private:
    engine::Handle<engine::Graphic> _img;
    engine::MaterialKind defaultMaterial = engine::MaterialKind::Normal;
    bool isGray_ = false;
};
