#pragma once
// Turns the host's pointer events (the mouse is the finger; one pointer, left button) into UI events on the
// node under the pointer: down, up, click, drag begin/drag/end, enter/exit, wheel scroll; and keeps the
// selected node (an input field), which gets typed text and editing keys.
//
// Hit-testing walks the draw list from the top (see DrawList): the first graphic that is a raycast target,
// lies under a canvas with a GraphicRaycaster, is not behind a CanvasGroup that lets hits through, is inside
// its masks and contains the point (rotation and scale included) is hit. What is not drawn (inactive, culled
// by its camera) is not hit. Events then bubble to the nearest handler above the hit node.
//
// Tests and scripts inject events; they are delivered in the next frame's Input phase, as the host's are.

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/PlatformEvents.h"
#include "engine/input/EventHandlers.h"
#include "engine/render/DrawList.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

class Engine;
class UiSystem;

class EventSystem {
public:
    explicit EventSystem(UiSystem& system);

    // The live engine's event system (made on first use).
    static EventSystem& Of(Engine& engine);

    // ---- Hit-testing ----
    // The node of the top-most graphic hit at a screen point (origin lower-left, y up); nullptr if none.
    Node* Raycast(Vector2 screenPoint);
    // The same for a design point with the origin top-left (y down).
    Node* RaycastTopLeft(Vector2 designPoint);

    // ---- Selection ----
    Node* Selected() const { return selected_.Get(); }
    // Deselects the old node (IDeselectHandler) and selects the new one (ISelectHandler); nullptr clears.
    void SetSelected(Node* node);

    // ---- Injection (delivered in the next Input phase, as engine.onPointer / onKey / onSdlEvent) ----
    // A pointer event at a screen point (origin lower-left, y up), `framesLater` frames after the next one.
    void InjectPointer(PointerAction action, Vector2 screenPoint, int framesLater = 0);
    // A tap (down and up in the same frame) at a design point with the origin top-left.
    void InjectTap(Vector2 designPointTopLeft);
    // A tap at the centre of the node's screen rectangle; false (nothing injected) if the node is not active.
    bool InjectTapOnNode(const Node& node);
    // Down at `from`, `steps` moves (one a frame) to `to`, up there; design points with the origin top-left.
    void InjectDrag(Vector2 fromTopLeft, Vector2 toTopLeft, int steps = 5);
    // A key going down (and up, when `release`) in the next frame.
    void InjectKey(std::int32_t key, bool release = true);
    // The pointer moves to a design point (origin top-left) and the wheel turns by `steps` there (y > 0: away
    // from the player), as SDL reports a mouse wheel.
    void InjectWheel(Vector2 designPointTopLeft, Vector2 steps);
    // Typed text for the selected node.
    void InjectText(const std::string& utf8);
    bool HasPendingInjections() const { return !pending_.empty(); }

    // ---- Fed by the UI system ----
    void OnPointer(const PointerEvent& event);
    void OnKey(const KeyEvent& event);
    void OnSdlEvent(const SDL_Event& event);
    // The Input-phase hook: delivers injected events that are due.
    void DeliverInjected();

    // The pointer's current state (for tests and debugging).
    const PointerEventData& Pointer() const { return pointer_; }
    bool PointerHeld() const { return pressed_; }
    // Distance in screen pixels before a press turns into a drag.
    float DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

private:
    struct Injected {
        enum class Kind { Pointer, Key, Text, Wheel } kind = Kind::Pointer;
        PointerEvent pointer;
        KeyEvent key;
        std::string text;
        Vector2 wheel;
        int framesLeft = 0;
    };

    void PointerDown(Vector2 position);
    void PointerMove(Vector2 position);
    void PointerUp(Vector2 position);
    void UpdateHover(Node* hit);
    Vector2 TopLeftToScreen(Vector2 point) const;

    UiSystem& system_;
    DrawList hitList_;
    PointerEventData pointer_;
    bool pressed_ = false;
    float dragThreshold_ = 10.0f;
    Handle<Node> selected_;
    std::deque<Injected> pending_;
};

}  // namespace engine
