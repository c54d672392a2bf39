#pragma once
// A scroll view: dragging inside the viewport moves the content (vertically and/or horizontally), kept
// within the viewport by the movement type (clamped, or elastic: it may be pulled past the ends and springs
// back), with inertia after the finger lets go. The viewport (its own node unless set) usually carries a
// RectMask2D so rows outside it are neither drawn nor hit. Normalized positions: 0 is the bottom (left), 1 the
// top (right). Times are real time, so scrolling works while the game is paused.

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/input/EventHandlers.h"

#include "engine/core/Component.h"

namespace engine {

enum class MovementType : int { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    ScrollRect() = default;

    // The content's new normalized position after it moved.
    Event<Vector2> onValueChanged;

    Node* Content() const { return content_.Get(); }
    void SetContent(Node* content) { content_ = Handle<Node>(content); }
    // The viewport; this node when unset.
    Node* Viewport() const;
    void SetViewport(Node* viewport) { viewport_ = Handle<Node>(viewport); }
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool on) { vertical_ = on; }
    MovementType GetMovementType() const { return movementType_; }
    void SetMovementType(MovementType type) { movementType_ = type; }
    float Elasticity() const { return elasticity_; }
    void SetElasticity(float seconds) { elasticity_ = seconds; }
    bool Inertia() const { return inertia_; }
    void SetInertia(bool on) { inertia_ = on; }
    // Fraction of the speed kept after a second.
    float DecelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float rate) { decelerationRate_ = rate; }
    // Design units per wheel step.
    float ScrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float units) { scrollSensitivity_ = units; }

    Vector2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float position);

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data, Vector2 delta) override;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Rect view;     // the viewport's rectangle, viewport space
        Rect content;  // the content's rectangle in viewport space, at least the viewport's size
        bool valid = false;
    };
    Bounds Measure() const;
    // How far the content must move (viewport space) to be back in bounds after moving by `delta`.
    Vector2 Offset(const Bounds& bounds, Vector2 delta) const;
    void SetContentPosition(Vector2 position);
    bool LocalPointer(Vector2 screenPoint, Vector2& local) const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float value);

    Handle<Node> content_;
    Handle<Node> viewport_;
    bool horizontal_ = false;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 60.0f;

    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 velocity_;
    Vector2 previousPosition_;
    Vector2 springVelocity_;
    bool hasPrevious_ = false;
};

}  // namespace engine
