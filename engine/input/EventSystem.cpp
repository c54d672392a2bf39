/*
 * Turns pointer, key, text and wheel input into handler calls on UI nodes. Pointer input is
 * hit-tested against the draw list, and the node found decides who gets hover, press and drag;
 * pointer_ carries that state from the press through the moves to the release, for one press at a
 * time. Keys and text skip hit-testing and go to the selected node. Injected input waits in
 * pending_ until DeliverInjected sends it out through the engine's signals, so delays are counted
 * in calls to that method.
 */
#include "engine/input/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/ExecuteEvents.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

constexpr int kLeftButton = 1;
constexpr double kDoubleClickSeconds = 0.3;

// An item without a clip passes everywhere; otherwise the point must lie in the clip rectangle,
// edges included. This keeps content scrolled out of view from being hit.
bool ClipContains(const DrawItem& item, Vector2 p) {
    return !item.hasClip || (p.x >= item.clip.xMin() && p.x <= item.clip.xMax() && p.y >= item.clip.yMin() &&
                             p.y <= item.clip.yMax());
}

}  // namespace

EventSystem::EventSystem(UiSystem& system) : system_(system) {}

EventSystem& EventSystem::Of(Engine& engine) { return UiSystem::Of(engine).Events(); }

// ---- Hit-testing -----------------------------------------------------------------------------------------------

Node* EventSystem::Raycast(Vector2 p) {
    // Layout runs before the list is built, so the test uses current rectangles even if something
    // changed since the last frame.
    system_.RunLayout();
    hitList_.Build(system_.GetEngine(), system_.ScreenSize());
    const auto& items = hitList_.Items();
    // Walks the list backwards, so of two overlapping graphics the one drawn later is hit first.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->graphic || !it->raycastable || !ClipContains(*it, p)) continue;
        // A node scaled to zero has no inverse transform, so it is passed over before Inverse is
        // called.
        if (std::abs(it->toScreen.Determinant()) < 1e-12f) continue;
        const Vector2 local = it->toScreen.Inverse().Apply(p);
        // The point has been brought into the graphic's own space, so rotation and scale need no
        // special care. A graphic that refuses the hit lets the search go on to what lies beneath
        // it.
        if (it->graphic->HitTest(local, it->rect)) return const_cast<Node*>(it->node);
    }
    return nullptr;
}

Node* EventSystem::RaycastTopLeft(Vector2 designPoint) { return Raycast(TopLeftToScreen(designPoint)); }

// Flips y between a top-left and a lower-left origin: with a screen height of 1080, y = 100
// becomes 980. The same formula works in both directions.
Vector2 EventSystem::TopLeftToScreen(Vector2 point) const { return {point.x, system_.ScreenSize().y - point.y}; }

// ---- Selection -------------------------------------------------------------------------------------------------

void EventSystem::SetSelected(Node* node) {
    Node* old = selected_.Get();
    if (old == node) return;
    // Stored before the handlers run, so OnDeselect already sees the new selection.
    selected_ = Handle<Node>(node);
    if (old) ExecuteEvent<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // Checked again because OnDeselect may have selected something else or destroyed the node;
    // OnSelect is then not sent.
    if (node && selected_.Get() == node) ExecuteEvent<ISelectHandler>(node, [](ISelectHandler& h) { h.OnSelect(); });
}

// ---- Pointer ---------------------------------------------------------------------------------------------------

void EventSystem::OnPointer(const PointerEvent& event) {
    // Presses and releases count only for the left button, while moves are followed whatever
    // button they carry.
    switch (event.action) {
        case PointerAction::Down:
            if (event.button == kLeftButton) PointerDown(event.position);
            break;
        case PointerAction::Up:
            if (event.button == kLeftButton) PointerUp(event.position);
            break;
        case PointerAction::Move:
            PointerMove(event.position);
            break;
    }
}

void EventSystem::UpdateHover(Node* hit) {
    // Hover belongs to the nearest node with an enter handler, not to the graphic hit. Moving
    // between two children of one such node therefore sends neither exit nor enter.
    Node* enter = hit ? GetEventHandler<IPointerEnterHandler>(hit) : nullptr;
    Node* before = pointer_.pointerEnter.Get();
    if (enter == before) return;
    // Updated before the callbacks, so both handlers see the new hover node in pointer_. A
    // previous node that was destroyed reads as null and gets no exit.
    pointer_.pointerEnter = Handle<Node>(enter);
    if (before) ExecuteEvent<IPointerExitHandler>(before, [&](IPointerExitHandler& h) { h.OnPointerExit(pointer_); });
    if (enter) ExecuteEvent<IPointerEnterHandler>(enter, [&](IPointerEnterHandler& h) { h.OnPointerEnter(pointer_); });
}

void EventSystem::PointerDown(Vector2 position) {
    if (pressed_) PointerUp(pointer_.position);  // a lost release: finish the old press first
    Node* hit = Raycast(position);
    pressed_ = true;
    const int clickCount = pointer_.clickCount;
    const double clickTime = pointer_.clickTime;
    const Handle<Node> lastPress = pointer_.pointerPress;
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
    pointer_.pressPosition = position;
    pointer_.button = kLeftButton;
    pointer_.pointerCurrentRaycast = Handle<Node>(hit);
    pointer_.rawPointerPress = Handle<Node>(hit);
    pointer_.eligibleForClick = true;
    pointer_.dragging = false;
    pointer_.useDragThreshold = true;
    UpdateHover(hit);

    // Pressing somewhere else drops the selection (an input field loses focus).
    Node* selectable = hit ? GetEventHandler<ISelectHandler>(hit) : nullptr;
    // This only clears the selection; it does not select the node pressed. Pressing inside the
    // node already selected leaves it alone.
    if (selectable != selected_.Get()) SetSelected(nullptr);

    Node* press = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
    // A node with a click handler but no down handler still has to own the press, or the release
    // could not match it.
    if (!press) press = GetEventHandler<IPointerClickHandler>(hit);
    const double now = system_.GetEngine().UnscaledTime();
    if (press && Handle<Node>(press) == lastPress && now - clickTime < kDoubleClickSeconds) pointer_.clickCount = clickCount + 1;
    else pointer_.clickCount = 1;
    pointer_.clickTime = now;
    pointer_.pointerPress = Handle<Node>(press);

    // Looked up separately from the press, so the two may differ: a button inside a scrolling list
    // takes the press while the list stands ready for the drag.
    Node* drag = GetEventHandler<IDragHandler>(hit);
    pointer_.pointerDrag = Handle<Node>(drag);
    // Sent before any movement, which gives the handler the chance to clear useDragThreshold and
    // have the drag begin on the first move.
    if (drag)
        ExecuteEvent<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pointer_); });
}

void EventSystem::PointerMove(Vector2 position) {
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
    Node* hit = Raycast(position);
    pointer_.pointerCurrentRaycast = Handle<Node>(hit);
    UpdateHover(hit);
    // Hover is kept up to date without a press; everything below concerns dragging.
    if (!pressed_) return;
    Node* drag = pointer_.pointerDrag.Get();
    if (!drag) return;
    if (!pointer_.dragging) {
        const float moved = Vector2::Distance(position, pointer_.pressPosition);
        // Small movements stay part of a click. The distance is measured from the press position,
        // so many tiny moves in one direction still add up to a drag.
        if (pointer_.useDragThreshold && moved < dragThreshold_) return;
        ExecuteEvent<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
        pointer_.dragging = true;
        // A drag taken by another node cancels the press: the pressed button gets its up, and no click.
        Node* press = pointer_.pointerPress.Get();
        // If one node owns both press and drag, the press survives and a click may still follow
        // the drag. If a list takes the drag from a button, the button gets its up here and is
        // forgotten, so PointerUp does not send it a second one.
        if (press && press != drag) {
            ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
            pointer_.eligibleForClick = false;
            pointer_.pointerPress.Reset();
            pointer_.rawPointerPress.Reset();
        }
    }
    // Read again because the handlers above may have destroyed the node. The move that begins a
    // drag also delivers the first OnDrag.
    if (Node* dragNow = pointer_.pointerDrag.Get())
        ExecuteEvent<IDragHandler>(dragNow, [&](IDragHandler& h) { h.OnDrag(pointer_); });
}

void EventSystem::PointerUp(Vector2 position) {
    // Ignores a release without a press. Clearing the flag before any handler runs also makes a
    // nested call stop here.
    if (!pressed_) return;
    pressed_ = false;
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
    Node* hit = Raycast(position);
    pointer_.pointerCurrentRaycast = Handle<Node>(hit);

    Node* press = pointer_.pointerPress.Get();
    if (press) ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    // The click needs the release to land under the same click handler that owns the press, so
    // sliding off a button before letting go cancels it.
    Node* clickTarget = GetEventHandler<IPointerClickHandler>(hit);
    press = pointer_.pointerPress.Get();  // the up handler may have destroyed it
    if (press && press == clickTarget && pointer_.eligibleForClick)
        ExecuteEvent<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
    Node* drag = pointer_.pointerDrag.Get();
    // Sent only if OnBeginDrag was, and after up and click, while dragging is still true for the
    // handlers.
    if (drag && pointer_.dragging)
        ExecuteEvent<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(pointer_); });

    pointer_.eligibleForClick = false;
    pointer_.dragging = false;
    pointer_.pointerPress.Reset();
    pointer_.rawPointerPress.Reset();
    pointer_.pointerDrag.Reset();
    UpdateHover(hit);
}

// ---- Keys and text ---------------------------------------------------------------------------------------------

void EventSystem::OnKey(const KeyEvent& event) {
    // Handlers get key presses only; releases are dropped here.
    if (!event.down) return;
    if (Node* selected = selected_.Get())
        ExecuteEvent<ITextInputHandler>(selected, [&](ITextInputHandler& h) { h.OnKeyDown(event); });
}

void EventSystem::OnSdlEvent(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) {
        if (Node* selected = selected_.Get()) {
            // The view is bounded by the array even without a terminating zero. It points into the
            // event, so a handler must copy text it wants to keep.
            const std::string_view text(event.text.text, strnlen(event.text.text, sizeof(event.text.text)));
            ExecuteEvent<ITextInputHandler>(selected, [&](ITextInputHandler& h) { h.OnTextInput(text); });
        }
    } else if (event.type == SDL_MOUSEWHEEL) {
        // The wheel handling uses the last known pointer position, which is why InjectWheel queues
        // a move first.
        Node* hit = Raycast(pointer_.position);
        const Vector2 delta{static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)};
        ExecuteHierarchy<IScrollHandler>(hit, [&](IScrollHandler& h) { h.OnScroll(pointer_, delta); });
    }
}

// ---- Injection -------------------------------------------------------------------------------------------------

void EventSystem::InjectPointer(PointerAction action, Vector2 screenPoint, int framesLater) {
    Injected injected;
    injected.kind = Injected::Kind::Pointer;
    injected.pointer.action = action;
    injected.pointer.button = action == PointerAction::Move ? 0 : kLeftButton;
    injected.pointer.position = screenPoint;
    injected.pointer.screenPosition = {screenPoint.x, system_.ScreenSize().y - screenPoint.y};
    // Zero means the next DeliverInjected call; negative delays are treated as zero.
    injected.framesLeft = std::max(framesLater, 0);
    pending_.push_back(std::move(injected));
    // Queued input reaches nobody until DeliverInjected runs, so the engine is asked to keep
    // working.
    system_.GetEngine().KeepWorking();
}

void EventSystem::InjectTap(Vector2 designPointTopLeft) {
    const Vector2 p = TopLeftToScreen(designPointTopLeft);
    // Both are due in the same call, and the queue keeps their order, so the press arrives before
    // the release.
    InjectPointer(PointerAction::Down, p);
    InjectPointer(PointerAction::Up, p);
}

// True means the tap was queued, not that the node received it: the tap is hit-tested like any
// other, so a graphic covering the centre takes it.
bool EventSystem::InjectTapOnNode(const Node& node) {
    if (!node.ActiveInHierarchy()) return false;
    system_.RunLayout();
    const Vector2 centre = RectLayout::TransformPoint(node, RectLayout::LocalRect(node).center());
    InjectPointer(PointerAction::Down, centre);
    InjectPointer(PointerAction::Up, centre);
    return true;
}

void EventSystem::InjectDrag(Vector2 fromTopLeft, Vector2 toTopLeft, int steps) {
    // At least one step, which also keeps the division below from dividing by zero.
    steps = std::max(steps, 1);
    const Vector2 from = TopLeftToScreen(fromTopLeft), to = TopLeftToScreen(toTopLeft);
    // With 4 steps from x = 0 to x = 100, the press goes out at delay 0, moves to 25, 50, 75 and
    // 100 at delays 1 to 4, and the release at delay 4. It is queued after the last move, so it
    // follows it.
    InjectPointer(PointerAction::Down, from, 0);
    for (int i = 1; i <= steps; ++i)
        InjectPointer(PointerAction::Move, Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)), i);
    InjectPointer(PointerAction::Up, to, steps);
}

void EventSystem::InjectKey(std::int32_t key, bool release) {
    Injected down;
    down.kind = Injected::Kind::Key;
    down.key.key = key;
    down.key.scancode = SDL_GetScancodeFromKey(key);
    down.key.down = true;
    pending_.push_back(down);
    if (release) {
        Injected up = down;
        up.key.down = false;
        // The release comes one delivery later, so the key is down across a frame. Without
        // release, no key-up is queued at all.
        up.framesLeft = 1;
        pending_.push_back(up);
    }
    system_.GetEngine().KeepWorking();
}

void EventSystem::InjectWheel(Vector2 designPointTopLeft, Vector2 steps) {
    InjectPointer(PointerAction::Move, TopLeftToScreen(designPointTopLeft), 0);
    Injected injected;
    injected.kind = Injected::Kind::Wheel;
    injected.wheel = steps;
    pending_.push_back(std::move(injected));
    system_.GetEngine().KeepWorking();
}

void EventSystem::InjectText(const std::string& utf8) {
    Injected injected;
    injected.kind = Injected::Kind::Text;
    injected.text = utf8;
    pending_.push_back(std::move(injected));
    system_.GetEngine().KeepWorking();
}

void EventSystem::DeliverInjected() {
    if (pending_.empty()) return;
    Engine& engine = system_.GetEngine();
    // Take the due ones first: handlers may inject more, which wait for the next frame.
    std::vector<Injected> due;
    // Due events leave pending_ before any handler runs, so an injection made by a handler cannot
    // disturb this loop. An event with framesLeft 1 is counted down in this call and sent in the
    // next.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->framesLeft <= 0) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            --it->framesLeft;
            ++it;
        }
    }
    for (const Injected& event : due) {
        switch (event.kind) {
            case Injected::Kind::Pointer:
                // Goes through the engine's signal instead of calling OnPointer directly, so other
                // subscribers see injected input as well.
                engine.onPointer.Invoke(event.pointer);
                break;
            case Injected::Kind::Key:
                engine.onKey.Invoke(event.key);
                break;
            case Injected::Kind::Wheel: {
                SDL_Event sdl{};
                sdl.type = SDL_MOUSEWHEEL;
                // These SDL fields are integers, so fractions are cut off: 1.9 steps become 1.
                sdl.wheel.x = static_cast<Sint32>(event.wheel.x);
                sdl.wheel.y = static_cast<Sint32>(event.wheel.y);
                engine.onSdlEvent.Invoke(sdl);
                break;
            }
            case Injected::Kind::Text: {
                // SDL hands text over in small pieces; cut on character boundaries the same way.
                std::size_t start = 0;
                while (start < event.text.size()) {
                    SDL_Event sdl{};
                    sdl.type = SDL_TEXTINPUT;
                    std::size_t end = start;
                    while (end < event.text.size()) {
                        // Moves to the start of the next character by skipping UTF-8 continuation
                        // bytes, those of the form 10xxxxxx.
                        std::size_t next = end + 1;
                        while (next < event.text.size() && (static_cast<unsigned char>(event.text[next]) & 0xC0) == 0x80) ++next;
                        // Stops while a byte is still free for a terminator. SDL2's array holds 32
                        // bytes, so twelve three-byte characters (36 bytes) go out as ten (30
                        // bytes) and then two (6 bytes).
                        if (next - start >= sizeof(sdl.text.text)) break;
                        end = next;
                    }
                    // Malformed text can hold a run of continuation bytes too long for one piece.
                    // Taking a single byte then keeps the outer loop moving.
                    if (end == start) end = start + 1;
                    std::memcpy(sdl.text.text, event.text.data() + start, end - start);
                    engine.onSdlEvent.Invoke(sdl);
                    start = end;
                }
                break;
            }
        }
    }
    // Later steps of a drag or a key release may still be waiting, and they need further frames to
    // come due.
    if (!pending_.empty()) engine.KeepWorking();
}

}  // namespace engine
