#pragma once
// One-shot and looped timers on game time (frozen by time scale 0) or real time.
//
//   auto timer = Timer::Register(0.1f, [] { ... });                 // once, 0.1 s of game time from now
//   Timer::Register(1.0f, tick, {}, true, true, this);               // every real second while `this` lives
//   Timer::Cancel(timer, false);                                     // never runs its completion
//
// The timer manager (a component "TimerManager", kept across scene changes) updates every timer once a frame
// in the engine's timers phase. A timer registered during that phase is first updated in the next frame.
// A callback that throws is logged and the others still run. Main thread only.

#include "engine/core/Handle.h"

#include <functional>
#include <memory>

namespace engine {
class Component;
class Node;
}  // namespace engine

class TimerManager;

// What a timer may be tied to: a component or a node whose destruction cancels it (without completion).
class TimerOwner {
public:
    TimerOwner() = default;
    TimerOwner(std::nullptr_t) {}
    TimerOwner(const engine::Component* component);
    TimerOwner(const engine::Node* node);

    bool IsSet() const { return !component_.IsNull() || !node_.IsNull(); }
    // Set, and its object is gone or being destroyed.
    bool IsGone() const;

private:
    engine::Handle<engine::Component> component_;
    engine::Handle<engine::Node> node_;
};

class Timer {
public:
    using Action = std::function<void()>;
    // Gets the seconds elapsed in the current round (0 up to the duration).
    using UpdateAction = std::function<void(float)>;

    // Starts a timer: `onComplete` runs once `duration` seconds have passed (game time unless `useRealTime`);
    // a looped timer then starts its next round instead of finishing. `onUpdate` runs every frame before that.
    // Without an engine the timer is answered already cancelled (and an error logged).
    static std::shared_ptr<Timer> Register(float duration, Action onComplete, UpdateAction onUpdate = {},
                                           bool isLooped = false, bool useRealTime = false, TimerOwner owner = {});

    // Stops a timer that has not finished; with `isCompleted` its completion runs now, once, else never.
    // A missing (null) or finished timer is left alone.
    static void Cancel(const std::shared_ptr<Timer>& timer, bool isCompleted);
    static void Pause(const std::shared_ptr<Timer>& timer);
    static void Resume(const std::shared_ptr<Timer>& timer);
    // Cancels every running timer of the current engine without completion.
    static void CancelAllRegisteredTimers();

    void Cancel(bool isCompleted);
    // A paused timer's clock stands still until Resume.
    void Pause();
    void Resume();

    float duration() const { return duration_; }
    bool isLooped() const { return isLooped_; }
    bool useRealTime() const { return useRealTime_; }
    // Ran out (one-shot timers only).
    bool isCompleted() const { return isCompleted_; }
    bool isCancelled() const { return isCancelled_; }
    bool isPaused() const { return isPaused_; }
    // Finished one way or the other: completed, cancelled, or its owner is gone.
    bool IsDone() const;
    // Seconds into the current round, and left in it.
    float GetTimeElapsed() const;
    float GetTimeRemaining() const;

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

private:
    friend class TimerManager;
    Timer(float duration, Action onComplete, UpdateAction onUpdate, bool isLooped, bool useRealTime, TimerOwner owner);

    double WorldTime() const;
    // One frame's update, from the manager.
    void Update();

    float duration_;
    Action onComplete_;
    UpdateAction onUpdate_;
    bool isLooped_;
    bool useRealTime_;
    TimerOwner owner_;
    engine::Handle<TimerManager> manager_;

    double startTime_ = 0;
    double stoppedAt_ = 0;  // when paused or cancelled
    mutable double lastWorldTime_ = 0;
    bool isCompleted_ = false;
    bool isCancelled_ = false;
    bool isPaused_ = false;
    bool firing_ = false;
};
