#pragma once
// Flows: a turn written top to bottom as a C++20 coroutine that waits on the callbacks of moves, animations,
// timers and dialogs.
//
//   core::Flow GameController_Vantle::Turn(engine::Vector2Int cell) {
//       core::Step merged(this, [&](core::Resume next) { Merge(cell, next); });
//       co_await merged;                       // goes on inside the callback that ends the merge
//       ...
//   }
//
// The engine's routines wake in their own phase of a later frame; a flow goes on inside the callback itself, so
// every step runs in the same frame and the same order as the callback chain it replaces. A flow starts at
// once and belongs to a component: a callback that comes after the component is gone ends the flow (its
// locals are freed) instead of going on, and so does a callback dropped without ever being called (the move
// of a brick that a restart destroyed). Main thread only.
//
// Await only named steps (`co_await merged;`, never `co_await Step(...)`): g++ 12 destroys the temporaries of
// a co_await expression twice.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace core {

// The return type of every flow. Nothing to keep: a flow runs by itself and frees itself when it ends.
class Flow {
public:
    struct promise_type {
        Flow get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {
            try {
                throw;
            } catch (const std::exception& error) {
                engine::Log::Error(std::string("a flow stopped with an error: ") + error.what());
            } catch (...) {
                engine::Log::Error("a flow stopped with an unknown error");
            }
        }
    };
};

namespace flow_detail {

// One step's callback: whether it has been called and the flow waiting for it.
struct Link {
    engine::Handle<engine::Component> owner;
    std::coroutine_handle<> waiting;
    bool called = false;

    Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    // Nobody can call it any more: the waiting flow will never go on, so it ends now.
    ~Link() {
        if (waiting) waiting.destroy();
    }
};

}  // namespace flow_detail

// The callback handed to a step. Calling it (the first call counts, later ones do nothing) lets the flow go on,
// at once, inside the call.
class Resume {
public:
    explicit Resume(std::shared_ptr<flow_detail::Link> link) : link_(std::move(link)) {}

    void operator()() const {
        if (!link_ || link_->called) return;
        link_->called = true;
        const std::coroutine_handle<> flow = std::exchange(link_->waiting, {});
        if (!flow) return;  // called before the flow waited for it: the flow will not wait
        if (link_->owner.Get())
            flow.resume();
        else
            flow.destroy();
    }

private:
    std::shared_ptr<flow_detail::Link> link_;
};

// A step of a flow, started when it is made: `begin` is called at once with the step's callback. Awaiting the
// step waits until the callback is called (not at all when that has happened already).
class Step {
public:
    template <class Begin>
    Step(const engine::Component* owner, Begin&& begin) : link_(std::make_shared<flow_detail::Link>()) {
        link_->owner = engine::Handle<engine::Component>(owner);
        std::forward<Begin>(begin)(Resume(link_));
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    bool await_ready() const noexcept { return !link_ || link_->called; }
    bool await_suspend(std::coroutine_handle<> flow) noexcept {
        // The step lets its own hold go, so only the callbacks keep it: when none is left, the flow ends here.
        const std::shared_ptr<flow_detail::Link> link = std::move(link_);
        link->waiting = flow;
        return true;
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<flow_detail::Link> link_;
};

}  // namespace core
