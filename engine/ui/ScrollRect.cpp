/*
 * Moves a content node inside a viewport in answer to drags, wheel steps and its own momentum.
 * Measure brings both rectangles into viewport space, Offset says how far a planned move would
 * leave a gap at an edge, and SetContentPosition writes the result and raises the event. A drag
 * stores its starting points once and places the content relative to them, while LateUpdate
 * derives a velocity from that motion. After release LateUpdate uses the velocity to glide, or
 * springs the content back.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// How far an elastic view follows a pull past its end: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    // Also guards the division below. The result nears viewSize but never reaches it: a pull of
    // 100 on a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
    if (viewSize <= 0.0f) return 0.0f;
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Eases current towards target like a critically damped spring, without oscillating. The caller
// must keep velocity between frames, as it is both read and updated here.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True once the output has reached or passed the target from the side it started on; it then
    // lands exactly there and stops.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

float& Axis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float AxisOf(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

void ScrollRect::Awake() { UiSystem::Of(GetEngine()); }

Node* ScrollRect::Viewport() const {
    Node* viewport = viewport_.Get();
    return viewport ? viewport : &GetNode();
}

ScrollRect::Bounds ScrollRect::Measure() const {
    Bounds bounds;
    Node* content = content_.Get();
    Node* viewport = Viewport();
    if (!content || !viewport) return bounds;
    bounds.view = RectLayout::LocalRect(*viewport);
    const Affine2 toView = RectLayout::LocalToScreen(*viewport).Inverse() * RectLayout::LocalToScreen(*content);
    const Rect r = RectLayout::LocalRect(*content);
    const Vector2 a = toView.Apply({r.xMin(), r.yMin()});
    const Vector2 b = toView.Apply({r.xMax(), r.yMax()});
    // Only two opposite corners are mapped, so min and abs keep the rectangle well formed when a
    // negative scale swaps them.
    Rect c{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    // Content smaller than the view rests where its pivot says (a top pivot keeps it at the top).
    const Vector2 pivot = content->Transform().pivot;
    // Widening the rectangle to the view means Offset never finds a gap at both ends of an axis.
    // For height, a content of 100 in a view of 300 with a pivot of 1 grows by 200 downward, so
    // its top edge stays the reference.
    if (c.width < bounds.view.width) {
        c.x -= (bounds.view.width - c.width) * pivot.x;
        c.width = bounds.view.width;
    }
    if (c.height < bounds.view.height) {
        c.y -= (bounds.view.height - c.height) * pivot.y;
        c.height = bounds.view.height;
    }
    bounds.content = c;
    bounds.valid = true;
    return bounds;
}

Vector2 ScrollRect::Offset(const Bounds& bounds, Vector2 delta) const {
    Vector2 offset;
    if (movementType_ == MovementType::Unrestricted || !bounds.valid) return offset;
    const auto axis = [&](float min, float max, float viewMin, float viewMax, float d) {
        min += d;
        max += d;
        // A negative toMin is a gap at the low edge, a positive toMax one at the high edge. With a
        // view of 0 to 300 and content of -200 to 300, a move of -50 puts the high edge at 250 and
        // returns 50. The small tolerance keeps rounding errors from counting as gaps.
        const float toMax = viewMax - max, toMin = viewMin - min;
        if (toMin < -0.001f) return toMin;
        if (toMax > 0.001f) return toMax;
        return 0.0f;
    };
    if (horizontal_)
        offset.x = axis(bounds.content.xMin(), bounds.content.xMax(), bounds.view.xMin(), bounds.view.xMax(), delta.x);
    if (vertical_)
        offset.y = axis(bounds.content.yMin(), bounds.content.yMax(), bounds.view.yMin(), bounds.view.yMax(), delta.y);
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 position) {
    Node* content = content_.Get();
    if (!content) return;
    Vector2& current = content->Transform().anchoredPosition;
    // Locked axes are put back here, so callers may compute both coordinates freely. An unchanged
    // position raises no event.
    if (!horizontal_) position.x = current.x;
    if (!vertical_) position.y = current.y;
    if (position == current) return;
    current = position;
    onValueChanged.Invoke({HorizontalNormalizedPosition(), VerticalNormalizedPosition()});
}

bool ScrollRect::LocalPointer(Vector2 screenPoint, Vector2& local) const {
    // Viewport space is used because it stays put while the content moves; a point in content
    // space would shift with each drag step.
    return RectLayout::ScreenPointToLocalPoint(*Viewport(), screenPoint, local);
}

// Pressing on a gliding view stops its momentum before any drag begins.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    Node* content = content_.Get();
    if (!content || !IsActiveAndEnabled()) return;
    // The content may have been filled since the last layout, and Measure relies on current
    // rectangles.
    UiSystem::Of(GetEngine()).RunLayout();
    // From where the finger went down, so the drag threshold does not leave the content behind the finger.
    if (!LocalPointer(data.pressPosition, pointerStart_)) return;
    contentStart_ = content->Transform().anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    Node* content = content_.Get();
    if (!dragging_ || !content || !IsActiveAndEnabled()) return;
    Vector2 local;
    if (!LocalPointer(data.position, local)) return;
    // The content's anchored position moves with the pointer in the viewport's space (no rotation between).
    Vector2 position = contentStart_ + (local - pointerStart_);
    const Bounds bounds = Measure();
    const Vector2 offset = Offset(bounds, position - content->Transform().anchoredPosition);
    // Adding the offset stops the content exactly at the edge. An elastic view then gives part of
    // the pull back: 100 past the end of a 200 view shows as about 43.
    position += offset;
    if (movementType_ == MovementType::Elastic) {
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, bounds.view.width);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, bounds.view.height);
    }
    SetContentPosition(position);
    GetEngine().KeepAnimating();
}

// The velocity is left as LateUpdate last blended it, which is what makes the content glide on.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData&, Vector2 delta) {
    Node* content = content_.Get();
    if (!content || !IsActiveAndEnabled()) return;
    UiSystem::Of(GetEngine()).RunLayout();
    Vector2 step = delta;
    // A view that only scrolls vertically also accepts a sideways wheel step.
    if (vertical_ && !horizontal_ && step.y == 0.0f) step.y = step.x;
    // A wheel turned away from the player shows what is above: the content moves down.
    Vector2 position = content->Transform().anchoredPosition;
    position.x -= step.x * scrollSensitivity_;
    position.y -= step.y * scrollSensitivity_;
    // Elastic views stop at the edge here too; the wheel does not pull past the end.
    if (movementType_ != MovementType::Unrestricted)
        position += Offset(Measure(), position - content->Transform().anchoredPosition);
    velocity_ = {};
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    Node* content = content_.Get();
    if (!content) return;
    const float dt = GetEngine().UnscaledDeltaTime();
    // A frame without elapsed time would divide by zero in the speed calculation below.
    if (dt <= 0.0f) return;
    const Bounds bounds = Measure();
    const Vector2 offset = Offset(bounds, {});
    Vector2 position = content->Transform().anchoredPosition;
    bool moving = false;
    if (!dragging_ && (offset.x != 0.0f || offset.y != 0.0f || velocity_.x != 0.0f || velocity_.y != 0.0f)) {
        for (int axis = 0; axis < 2; ++axis) {
            if ((axis == 0 && !horizontal_) || (axis == 1 && !vertical_)) continue;
            float& p = Axis(position, axis);
            float& v = Axis(velocity_, axis);
            const float o = AxisOf(offset, axis);
            // Out of bounds, the spring takes over from the glide and starts with its velocity, so
            // there is no jolt at the edge. Speeds below 1 unit per second are cut to zero so that
            // the motion ends.
            if (movementType_ == MovementType::Elastic && o != 0.0f) {
                float& spring = Axis(springVelocity_, axis);
                spring = v;
                p = SmoothDamp(p, p + o, spring, elasticity_, dt);
                v = std::abs(spring) < 1.0f ? 0.0f : spring;
            } else if (inertia_) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 1000 is 135 after one second however many frames that took.
                v *= std::pow(decelerationRate_, dt);
                if (std::abs(v) < 1.0f) v = 0.0f;
                p += v * dt;
            } else {
                v = 0.0f;
            }
        }
        if (movementType_ == MovementType::Clamped) position += Offset(bounds, position - content->Transform().anchoredPosition);
        SetContentPosition(position);
        moving = true;
    }
    if (dragging_ && inertia_ && hasPrevious_) {
        const Vector2 now = content->Transform().anchoredPosition;
        const Vector2 speed = (now - previousPosition_) / dt;
        // Blending evens out jumpy pointer input: a frame of 0.02 seconds moves the velocity 20
        // percent towards the latest speed. A finger held still lets it fade, so letting go then
        // causes little or no glide.
        velocity_ = Vector2::Lerp(velocity_, speed, std::min(dt * 10.0f, 1.0f));
        moving = true;
    }
    // Recorded outside a drag as well, so the first frame of the next drag does not measure an old
    // movement.
    previousPosition_ = content->Transform().anchoredPosition;
    hasPrevious_ = true;
    if (moving || velocity_.x != 0.0f || velocity_.y != 0.0f) GetEngine().KeepAnimating();
}

float ScrollRect::NormalizedPosition(int axis) const {
    const Bounds b = Measure();
    if (!b.valid) return 0.0f;
    const float contentSize = axis == 0 ? b.content.width : b.content.height;
    const float viewSize = axis == 0 ? b.view.width : b.view.height;
    const float contentMin = axis == 0 ? b.content.xMin() : b.content.yMin();
    const float viewMin = axis == 0 ? b.view.xMin() : b.view.yMin();
    // Content that fits has no range to divide by, so the answer is one end or the other.
    if (contentSize - viewSize <= 0.001f) return contentMin > viewMin ? 1.0f : 0.0f;
    // For a view of 300 and content of 500 the range is 200: a content bottom 200 below the view's
    // gives 1, level bottoms give 0. The value is not clamped, so an elastic pull can take it
    // outside 0 to 1.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
    Node* content = content_.Get();
    if (!content) return;
    const Bounds b = Measure();
    if (!b.valid) return;
    const float contentSize = axis == 0 ? b.content.width : b.content.height;
    const float viewSize = axis == 0 ? b.view.width : b.view.height;
    const float contentMin = axis == 0 ? b.content.xMin() : b.content.yMin();
    const float viewMin = axis == 0 ? b.view.xMin() : b.view.yMin();
    // With the same sizes, a value of 0.25 wants the content's low edge 50 below the view's. The
    // layout is not run here, so freshly filled content must be laid out first.
    const float wantedMin = viewMin - value * (contentSize - viewSize);
    Vector2 position = content->Transform().anchoredPosition;
    Axis(position, axis) += wantedMin - contentMin;
    // SetContentPosition discards movement on a locked axis, so the flag has to be on during the
    // call and is restored after it.
    const bool oldH = horizontal_, oldV = vertical_;
    // Setting a position works on either axis, whichever the drag may move.
    horizontal_ = horizontal_ || axis == 0;
    vertical_ = vertical_ || axis == 1;
    SetContentPosition(position);
    horizontal_ = oldH;
    vertical_ = oldV;
    velocity_ = {};
}

float ScrollRect::VerticalNormalizedPosition() const { return NormalizedPosition(1); }
void ScrollRect::SetVerticalNormalizedPosition(float position) { SetNormalizedPosition(1, position); }
float ScrollRect::HorizontalNormalizedPosition() const { return NormalizedPosition(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float position) { SetNormalizedPosition(0, position); }

}  // namespace engine
