#pragma once
// Pointer and keyboard events of the UI, and the handler interfaces components implement to get them.
// A component that derives from IPointerClickHandler (and so on) receives the event when it lands on its node
// or on a node below with no handler of that kind: events bubble up to the nearest node that has a handler,
// and every enabled handler on that node gets it.

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/PlatformEvents.h"

#include <string_view>

namespace engine {

class Node;

struct PointerEventData {
    Vector2 position;             // screen pixels, origin lower-left, y up
    Vector2 delta;                // movement since the last event
    Vector2 pressPosition;        // where the press began
    int button = 1;
    Handle<Node> pointerCurrentRaycast;  // the node under the pointer now (the graphic that was hit)
    Handle<Node> rawPointerPress;        // the node hit when the press began
    Handle<Node> pointerPress;           // the node that took the press (down or click handler)
    Handle<Node> pointerDrag;            // the node that takes the drag
    Handle<Node> pointerEnter;           // the node the pointer is over (enter/exit handlers)
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // an initialize-potential-drag handler may turn it off
    int clickCount = 0;
    double clickTime = 0.0;        // real time of the last click
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    // Sent to the node that took the press, wherever the pointer is released.
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    // Press and release on the same handler, with no drag taken by another node in between.
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    // The wheel moved by `delta` (y positive: away from the player, the content moves down).
    virtual void OnScroll(PointerEventData& data, Vector2 delta) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Keyboard input for the selected node (an input field): typed text and editing keys.
class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(std::string_view utf8) = 0;
    virtual void OnKeyDown(const KeyEvent& key) = 0;
};

}  // namespace engine
