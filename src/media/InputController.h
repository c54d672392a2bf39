#pragma once
// Directional input: the sources (pointer swipes, arrow keys) raise three shared events that a board can follow.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/input/EventHandlers.h"

#include <functional>

class InputController : public engine::Component {
public:
    using Handler = std::function<void()>;
    using Id = engine::Event<>::Id;

    static Id SubscribeLeft(Handler handler) { return left_.Subscribe(std::move(handler)); }
    static Id SubscribeRight(Handler handler) { return right_.Subscribe(std::move(handler)); }
    static Id SubscribeDown(Handler handler) { return down_.Subscribe(std::move(handler)); }
    static void UnsubscribeLeft(Id id) { left_.Unsubscribe(id); }
    static void UnsubscribeRight(Id id) { right_.Unsubscribe(id); }
    static void UnsubscribeDown(Id id) { down_.Unsubscribe(id); }

    // Raise the event for whoever subscribed.
    static void OnLeft() { left_.Invoke(); }
    static void OnRight() { right_.Invoke(); }
    static void OnDown() { down_.Invoke(); }

protected:
    InputController() = default;

private:
    static inline engine::Event<> left_;
    static inline engine::Event<> right_;
    static inline engine::Event<> down_;
};

// Swipes on the object: a drag of 80 units sideways raises Left or Right (and again for every further 80); a
// release without a drag step is a tap, sideways beyond 20 units a Left or Right, otherwise Down.
class PointerInputController : public InputController,
                               public engine::IPointerDownHandler,
                               public engine::IDragHandler,
                               public engine::IPointerClickHandler {
public:
    float swipeThreshold = 20.0f;
    float moveThreshold = 80.0f;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;

private:
    engine::Vector2 lastPosition_{};
    bool isMoved = false;
};

// The arrow keys: left, right, down.
class StandaloneInputController : public InputController {
protected:
    void Update() override;
};
