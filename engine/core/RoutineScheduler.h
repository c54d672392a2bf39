#pragma once
// The engine's routine scheduler (engine-internal; game code uses Component::StartRoutine and the awaitables).

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::detail {

enum class WaitKind { None, NextFrame, EndOfFrame, GameTime, RealTime, Until, Routine };

struct RoutineTask {
    RoutineScheduler* scheduler = nullptr;
    Routine::Frame top;                  // the started routine's own frame (owns the nested ones)
    std::coroutine_handle<> resumePoint; // the innermost suspended frame
    HandleId id;
    HandleId owner;                      // a component, or empty for an engine-owned routine
    bool hasOwner = false;

    WaitKind wait = WaitKind::None;
    std::uint64_t waitFrame = 0;         // frame count when the wait began
    std::uint64_t waitEpoch = 0;         // end-of-frame epoch when the wait began
    double due = 0.0;                    // for GameTime / RealTime
    const std::function<bool()>* predicate = nullptr;  // for Until (lives in the suspended frame)
    HandleId awaited;                    // for Routine

    bool running = false;                // resumed and not yet suspended again
    bool finished = false;
    bool failed = false;
    bool stopRequested = false;
    bool dead = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs `routine` at once until its first suspension. `owner` may be null (engine-owned).
    RoutineHandle Start(Routine routine, Component* owner);
    // Stops a routine (deferred to its next suspension when it is running right now). False if not running.
    bool Stop(RoutineHandle routine);
    // Stops every routine of a component.
    void StopOwnedBy(HandleId owner);
    void StopAll();

    // The routine phase: resumes routines whose NextFrame / Seconds / Until / routine wait is over.
    void RunFrameWaits();
    // The end-of-frame phase: resumes routines waiting for the end of the frame.
    void RunEndOfFrame();
    // Forgets ended routines (between phases only).
    void Compact();

    std::size_t LiveCount() const { return live_; }
    // Some live routine must run in the next frame: it waits for a frame, the end of one, or a condition.
    // A routine waiting for another resumes in the frame after that one ends (which asks for it).
    bool NeedsNextFrame() const;
    // The unscaled time at which the first routine waiting for a time resumes (game time is frozen at a time
    // scale of 0: none), or a negative number when none waits for one.
    double NextDue() const;
    Engine& GetEngine() const { return engine_; }
    std::uint64_t EndOfFrameEpoch() const { return endOfFrameEpoch_; }
    // The owner of a running routine (nullptr for engine-owned or stale).
    Component* OwnerOf(RoutineHandle routine) const;

private:
    bool OwnerAlive(const RoutineTask& task) const;
    bool FrameWaitOver(RoutineTask& task);
    void Resume(RoutineTask& task);
    void Finish(RoutineTask& task);

    Engine& engine_;
    std::vector<std::unique_ptr<RoutineTask>> tasks_;  // in start order
    std::size_t live_ = 0;
    std::uint64_t endOfFrameEpoch_ = 0;
};

}  // namespace engine::detail
