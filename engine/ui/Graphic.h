#pragma once
// The base of everything a canvas draws: a colour, whether it takes pointer hits, and its material.
// Graphics draw only under an active Canvas, in hierarchy order within it; the colour's alpha is multiplied
// by every CanvasGroup above. Selectables tint a graphic through SetTint, which leaves Color alone (so a
// colour tween and a pressed tint do not fight).

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;
class RenderContext;

enum class MaterialKind : int {
    Normal = 0,
    Grey = 1,  // the greyscale copy of the picture
};

class Graphic : public Component {
public:
    const Color& GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Shorthand for the colour's alpha (what fades animate).
    float Alpha() const { return color_.a; }
    void SetAlpha(float alpha) { color_.a = alpha; }

    // False: pointer hits pass through this graphic to what lies beneath.
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }

    MaterialKind GetMaterial() const { return material_; }
    void SetMaterial(MaterialKind material) { material_ = material; }

    // The selectable's transition colour, multiplied into the drawn colour (white by default).
    const Color& Tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }

    // The canvas this graphic draws in (the nearest Canvas above, itself included); nullptr without one.
    Canvas* GetCanvas() const;

    // The size this graphic would like (a picture's size, a text's extent); negative when it has none.
    virtual float PreferredWidth() const { return -1.0f; }
    virtual float PreferredHeight() const { return -1.0f; }

    // True when a point of the node's local space (whose rectangle is `localRect`) counts as a hit; the whole
    // rectangle by default.
    virtual bool HitTest(Vector2 localPoint, Rect localRect) const;

    // Draws the graphic; the renderer calls it with the node's placement on the screen.
    virtual void Render(RenderContext& context) = 0;

protected:
    Graphic() = default;
    void Awake() override;

private:
    Color color_ = Color::White();
    Color tint_ = Color::White();
    MaterialKind material_ = MaterialKind::Normal;
    bool raycastTarget_ = true;
};

}  // namespace engine
