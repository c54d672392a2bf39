#pragma once
// The base of the pressable widgets (Button, Toggle, InputField): an interactable flag (also off while a
// CanvasGroup above says so), and a transition that shows the state on a target graphic: a colour tint
// (normal, highlighted, pressed, disabled) or a scale while pressed.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/input/EventHandlers.h"

namespace engine {

class Graphic;

enum class Transition : int { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3, Scale = 4 };  // 2, 3: none

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor = Color::FromBytes(245, 245, 245);
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);
    float colorMultiplier = 1.0f;
    friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    // The flag itself; see IsInteractable for what counts.
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    // Interactable, and every CanvasGroup above lets it be.
    bool IsInteractable() const;

    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    Transition GetTransition() const { return transition_; }
    void SetTransition(Transition transition);
    const ColorBlock& Colors() const { return colors_; }
    void SetColors(ColorBlock colors);
    // The scale multiplier while pressed (Scale transition).
    float PressedScale() const { return pressedScale_; }
    void SetPressedScale(float scale) { pressedScale_ = scale; }

    bool IsPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

protected:
    Selectable() = default;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // Shows the current state on the target graphic.
    void UpdateVisual();

private:
    void ReleaseScale();

    bool interactable_ = true;
    Handle<Graphic> targetGraphic_;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    float pressedScale_ = 0.92f;
    bool pressed_ = false;
    bool hovered_ = false;
    bool shownInteractable_ = true;
    bool scaled_ = false;
    Vector3 restScale_{1, 1, 1};
};

}  // namespace engine
