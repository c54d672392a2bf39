#pragma once
// Listeners that go with their owner.
//
// Adding a listener to a bus (Message::AddListener, AddUIEventListener) hands back a ListenerToken that names
// that one registration. Keep it in a Subscription and the listener comes off the bus when the Subscription is
// destroyed, released or assigned over, so an object that holds its subscriptions as members can never be called
// once it is gone, whether or not it unsubscribed:
//
//   UI::Subscription restart_;  // a member of the view
//   restart_ = Message::AddListener(MsgType::GAME_RESTART, {this, &GameView::OnGameRestart});
//   restart_.Release();         // or let the view's destruction do it
//
// A token that is dropped changes nothing: the listener stays until RemoveListener, as it always did. A
// registration taken off some other way (RemoveListener, the same handler added again to an indexed bus, the bus
// itself going) leaves its subscription nothing to do. Main thread only, like the buses.

#include <memory>
#include <utility>

namespace UI {

namespace bus_detail {

// One registration on one bus, as its bus made it.
class Registration {
public:
    virtual ~Registration() = default;
    // Still on its bus.
    virtual bool Listening() const = 0;
    // Takes it off its bus, if it still is on it.
    virtual void Remove() = 0;
};

}  // namespace bus_detail

// What adding a listener hands back: the name of that one registration. Copies name the same registration.
class ListenerToken {
public:
    ListenerToken() = default;
    explicit ListenerToken(std::shared_ptr<bus_detail::Registration> registration)
        : registration_(std::move(registration)) {}

    bool Listening() const { return registration_ && registration_->Listening(); }

private:
    friend class Subscription;
    std::shared_ptr<bus_detail::Registration> registration_;
};

// Owns one registration: takes its listener off the bus when destroyed. Movable, not copyable.
class Subscription {
public:
    Subscription() = default;
    // Takes over the registration `token` names.
    Subscription(ListenerToken token) noexcept : registration_(std::move(token.registration_)) {}
    Subscription(Subscription&& other) noexcept : registration_(std::move(other.registration_)) {}
    // Releases what this one held, then takes over `other`'s registration.
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Release();
            registration_ = std::move(other.registration_);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Release(); }

    // Takes the listener off its bus now (nothing when it already is off); the subscription is then empty.
    void Release() {
        if (const auto registration = std::exchange(registration_, nullptr)) registration->Remove();
    }
    // The listener is still on its bus.
    bool Listening() const { return registration_ && registration_->Listening(); }

private:
    std::shared_ptr<bus_detail::Registration> registration_;
};

}  // namespace UI
