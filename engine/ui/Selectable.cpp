/*
 * Tracks whether a control is pressed, hovered and interactable, and shows that as a tint on a
 * target graphic or a change of scale. Pointer handlers and setters change the state and then call
 * UpdateVisual, which works out the look from all of it. LateUpdate compares the interactable
 * state last shown with the current one.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {
namespace {

Color Scaled(Color c, float multiplier) {
    // Only alpha is capped: a multiplier of 2 turns a color channel of 0.8 into 1.6 but an alpha
    // of 0.8 into 1.
    return {c.r * multiplier, c.g * multiplier, c.b * multiplier, std::min(c.a * multiplier, 1.0f)};
}

}  // namespace

void Selectable::Awake() {
    UiSystem::Of(GetEngine());
    if (!targetGraphic_) targetGraphic_ = HandleOf(GetComponent<Graphic>());
}

void Selectable::OnEnable() { UpdateVisual(); }

void Selectable::OnDisable() {
    // Cleared so that the control does not come back looking pressed or hovered when it is enabled
    // again.
    pressed_ = false;
    hovered_ = false;
    ReleaseScale();
    UpdateVisual();
}

void Selectable::LateUpdate() {
    // A canvas group above may have changed without telling anyone.
    if (IsInteractable() != shownInteractable_) UpdateVisual();
}

void Selectable::SetInteractable(bool interactable) {
    interactable_ = interactable;
    if (!interactable) {
        // The hover flag stays, so a control made interactable again under the pointer is
        // highlighted at once.
        pressed_ = false;
        ReleaseScale();
    }
    UpdateVisual();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(GetNode()); }

Graphic* Selectable::TargetGraphic() const { return targetGraphic_.Get(); }

void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (Graphic* old = targetGraphic_.Get()) old->SetTint(Color::White());
    targetGraphic_ = HandleOf(graphic);
    UpdateVisual();
}

void Selectable::SetTransition(Transition transition) {
    transition_ = transition;
    // UpdateVisual serves only the current transition, so traces of the previous one are removed
    // first.
    if (transition != Transition::ColorTint)
        if (Graphic* graphic = targetGraphic_.Get()) graphic->SetTint(Color::White());
    if (transition != Transition::Scale) ReleaseScale();
    UpdateVisual();
}

void Selectable::SetColors(ColorBlock colors) {
    colors_ = colors;
    UpdateVisual();
}

void Selectable::UpdateVisual() {
    const bool interactable = IsInteractable();
    // Stored before the early return below, or LateUpdate would see a difference every frame when
    // there is no graphic.
    shownInteractable_ = interactable;
    if (transition_ == Transition::ColorTint) {
        Graphic* graphic = targetGraphic_.Get();
        if (!graphic) return;
        Color tint = colors_.normalColor;
        if (!interactable) tint = colors_.disabledColor;
        else if (pressed_) tint = colors_.pressedColor;
        else if (hovered_) tint = colors_.highlightedColor;
        graphic->SetTint(Scaled(tint, colors_.colorMultiplier));
    } else if (transition_ == Transition::Scale) {
        // Without the scaled_ check a second call during one press would take the shrunken scale
        // as the resting one: at a factor of 0.9, 1 becomes 0.9 and then 0.81.
        if (pressed_ && interactable && !scaled_) {
            RectTransform& t = Transform();
            restScale_ = t.localScale;
            t.localScale = {restScale_.x * pressedScale_, restScale_.y * pressedScale_, restScale_.z};
            scaled_ = true;
        } else if (!pressed_ || !interactable) {
            ReleaseScale();
        }
    }
}

void Selectable::ReleaseScale() {
    if (!scaled_) return;
    Transform().localScale = restScale_;
    scaled_ = false;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    UpdateVisual();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Unlike a press, a release is accepted even when the control is not interactable, so the flag
    // cannot stick.
    pressed_ = false;
    UpdateVisual();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
    UpdateVisual();
}

void Selectable::OnPointerExit(PointerEventData&) {
    hovered_ = false;
    UpdateVisual();
}

}  // namespace engine
