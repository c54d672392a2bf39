#pragma once
// Routines: multi-frame work written as C++20 coroutines and run by the engine.
//
//   engine::Routine Blink(engine::Node* light, int times) {
//       for (int i = 0; i < times; ++i) {
//           light->SetActive(!light->ActiveSelf());
//           co_await engine::Seconds(0.25f);
//       }
//   }
//   RoutineHandle blinking = component->StartRoutine(Blink(light, 3));
//
// A routine starts at once and runs until its first co_await. It dies with its owner component (destroyed, or
// its node deactivated) and is never resumed on a dead object. Write routines as functions or member functions
// taking parameters: a coroutine lambda with captures, called as a temporary, leaves its captures dangling.

#include "engine/core/Handle.h"

#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

namespace detail {
struct RoutineTask;
class RoutineScheduler;
}  // namespace detail

// The return type of every routine function. Lazy: nothing runs until it is started or awaited.
class Routine {
public:
    struct promise_type {
        detail::RoutineTask* task = nullptr;     // the started routine this frame runs in
        std::coroutine_handle<> continuation;    // the routine awaiting this one, if any

        Routine get_return_object() noexcept;
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> frame) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // An exception ends the whole routine (logged as an error); it never reaches the frame loop.
        void unhandled_exception() noexcept;
    };
    using Frame = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Frame frame) : frame_(frame) {}
    Routine(Routine&& other) noexcept : frame_(other.frame_) { other.frame_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(frame_); }

    // `co_await SubRoutine(...)` inside a routine runs the sub-routine at once, as part of the same routine,
    // and continues when it has ended.
    struct Awaiter {
        Frame child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Frame parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && noexcept { return Awaiter{frame_}; }

private:
    friend class detail::RoutineScheduler;
    Frame Release() {
        Frame frame = frame_;
        frame_ = {};
        return frame;
    }
    Frame frame_;
};

// A started routine. Reads "not running" once it has ended or been stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(HandleId id) : id_(id) {}

    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    HandleId Id() const { return id_; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;

    // `co_await handle` waits until that routine has ended or been stopped (checked once per frame, after Update).
    struct Awaiter {
        HandleId awaited;
        bool await_ready() const noexcept;
        void await_suspend(Routine::Frame frame) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{id_}; }

private:
    HandleId id_;
};

// ---- Awaitables ------------------------------------------------------------------------------------------------
// A suspended routine is resumed no earlier than the next frame, in the routine phase right after Update,
// except EndOfFrame, which resumes at the end of the current frame.

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Frame frame) const;
    void await_resume() const noexcept {}
};

struct EndOfFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Frame frame) const;
    void await_resume() const noexcept {}
};

struct SecondsAwaiter {
    float seconds = 0.0f;
    bool realTime = false;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Frame frame) const;
    void await_resume() const noexcept {}
};

struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const;  // a predicate already true does not wait at all
    void await_suspend(Routine::Frame frame) const;
    void await_resume() const noexcept {}
};

// Resume in the next frame.
inline NextFrameAwaiter NextFrame() { return {}; }
// Resume at the end of this frame (after LateUpdate), or of the next one when awaited at the end of a frame.
inline EndOfFrameAwaiter EndOfFrame() { return {}; }
// Resume once game time (scaled; frozen while the time scale is 0) has advanced by `seconds`; at least one frame.
inline SecondsAwaiter Seconds(float seconds) { return {seconds, false}; }
// Resume once real (unscaled) time has advanced by `seconds`; at least one frame.
inline SecondsAwaiter RealSeconds(float seconds) { return {seconds, true}; }
// Continue when `predicate` answers true: at once if it already does, else checked once per frame.
// Capture only plain pointers or values without destructors in the predicate: g++ 12 destroys the temporaries
// of a co_await expression twice, so a captured shared_ptr or string is released twice (ASan reports it).
inline UntilAwaiter Until(std::function<bool()> predicate) { return {std::move(predicate)}; }

}  // namespace engine
