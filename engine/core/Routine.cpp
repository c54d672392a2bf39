/*
 * Runs coroutines as scheduled tasks. Start takes over a routine's frame, wraps it in a
 * RoutineTask and resumes it at once; each engine awaitable then records in that task what it
 * waits for and which frame to continue. The two phase methods walk the tasks, end those whose
 * owner is gone or inactive, and resume those whose wait is over. Finish is the one way a task
 * ends: it destroys the frames but leaves the task in the list, marked dead, until Compact removes
 * it.
 */
#include "engine/core/Routine.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace engine {

// ---- Routine ---------------------------------------------------------------------------------------------------

Routine Routine::promise_type::get_return_object() noexcept { return Routine(Frame::from_promise(*this)); }

// Decides what runs after a frame's last statement. A sub-routine hands control straight back to
// its caller; the outermost routine marks the task finished and returns to Resume, which cleans
// up. The frame stays suspended here, so its owner can destroy it.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Frame frame) noexcept {
    promise_type& promise = frame.promise();
    if (promise.continuation) {
        // A sub-routine that failed takes its caller down with it: the scheduler ends the whole routine.
        if (promise.task && promise.task->failed) return std::noop_coroutine();
        return promise.continuation;
    }
    if (promise.task) promise.task->finished = true;
    return std::noop_coroutine();
}

// Rethrows the current exception just to learn its type for the log. The failed flag is set before
// the final suspend runs, and FinalAwaiter relies on that to avoid resuming the caller.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error(std::string("a routine stopped with an error: ") + error.what());
    } catch (...) {
        Log::Error("a routine stopped with an unknown error");
    }
    if (task) task->failed = true;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (frame_) frame_.destroy();
        frame_ = other.frame_;
        other.frame_ = {};
    }
    return *this;
}

// Frees a routine that was never started, or a sub-routine whose co_await expression has ended.
// After Release the frame is null and the task owns it instead.
Routine::~Routine() {
    if (frame_) frame_.destroy();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Frame parent) noexcept {
    // Sharing the task lets awaitables inside the sub-routine reach the scheduler; the
    // continuation is how FinalAwaiter finds the way back.
    child.promise().task = parent.promise().task;
    child.promise().continuation = parent;
    return child;  // run the sub-routine now
}

// ---- Awaitables ------------------------------------------------------------------------------------------------

namespace {

// The common part of each engine awaitable's suspension. It stores the innermost frame, so Resume
// goes straight to it however deep the sub-routines are nested, and the frame number, so the wait
// cannot end within the same frame.
detail::RoutineTask* Suspending(Routine::Frame frame, detail::WaitKind kind) {
    detail::RoutineTask* task = frame.promise().task;
    if (!task) {
        Log::Error("a routine was awaited outside the engine's scheduler");
        return nullptr;
    }
    task->resumePoint = frame;
    task->wait = kind;
    task->waitFrame = task->scheduler->GetEngine().FrameCount();
    return task;
}

}  // namespace

void NextFrameAwaiter::await_suspend(Routine::Frame frame) const { Suspending(frame, detail::WaitKind::NextFrame); }

// The epoch tells waits begun before an end-of-frame phase from those begun during it. With the
// epoch at 5, a wait stores 5 and the phase that raises it to 6 resumes it; a wait begun inside
// that phase stores 6 and is left for phase 7.
void EndOfFrameAwaiter::await_suspend(Routine::Frame frame) const {
    if (detail::RoutineTask* task = Suspending(frame, detail::WaitKind::EndOfFrame))
        task->waitEpoch = task->scheduler->EndOfFrameEpoch();
}

void SecondsAwaiter::await_suspend(Routine::Frame frame) const {
    detail::RoutineTask* task = Suspending(frame, realTime ? detail::WaitKind::RealTime : detail::WaitKind::GameTime);
    if (!task) return;
    const Engine& engine = task->scheduler->GetEngine();
    // Negative, NaN and infinite durations count as 0, which still waits for the next frame
    // because of waitFrame.
    const double wait = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0;
    task->due = (realTime ? engine.UnscaledTime() : engine.Time()) + wait;
}

bool UntilAwaiter::await_ready() const {
    // Calling an empty std::function would throw, so an empty condition counts as already met.
    if (!predicate) {
        Log::Error("Until: empty condition; the routine goes on");
        return true;
    }
    return predicate();
}

// The task keeps only a pointer: the awaiter holding the predicate lives in the suspended
// coroutine frame, and Resume clears the pointer before that frame runs on.
void UntilAwaiter::await_suspend(Routine::Frame frame) const {
    if (detail::RoutineTask* task = Suspending(frame, detail::WaitKind::Until)) task->predicate = &predicate;
}

// ---- RoutineHandle ---------------------------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const { return HandleTable::Resolve(id_, HandleKind::Routine) != nullptr; }

bool RoutineHandle::Awaiter::await_ready() const noexcept {
    return HandleTable::Resolve(awaited, HandleKind::Routine) == nullptr;
}

void RoutineHandle::Awaiter::await_suspend(Routine::Frame frame) const {
    detail::RoutineTask* task = Suspending(frame, detail::WaitKind::Routine);
    if (!task) return;
    // The task's own handle stays valid until it ends, so this wait could never be over.
    if (awaited == task->id) {
        Log::Error("a routine cannot wait for itself; it goes on next frame");
        task->wait = detail::WaitKind::NextFrame;
        return;
    }
    task->awaited = awaited;
}

// ---- Scheduler -------------------------------------------------------------------------------------------------

namespace detail {

RoutineScheduler::RoutineScheduler(Engine& engine) : engine_(engine) {}

// Finish calls engine_.MarkChanged(), so the engine must still be usable when its scheduler is
// destroyed.
RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine.Valid()) {
        Log::Error("StartRoutine: the routine is empty (already started or moved from)");
        return {};
    }
    // On refusal the routine parameter still owns its frame and destroys it on return, so none of
    // the body runs.
    if (owner && (owner->IsBeingDestroyed() || !owner->GetNode().ActiveInHierarchy())) {
        Log::Error("StartRoutine refused: '" + owner->GetNode().Path() + "' is inactive or being destroyed");
        return {};
    }
    auto task = std::make_unique<RoutineTask>();
    task->scheduler = this;
    task->top = routine.Release();
    task->resumePoint = task->top;
    // Must be set before the first resume; without it the first awaitable would find no task to
    // suspend.
    task->top.promise().task = task.get();
    if (owner) {
        task->owner = owner->id_;
        task->hasOwner = true;
        ++owner->routines_;
    }
    task->id = HandleTable::Allocate(HandleKind::Routine, task.get());
    // The task lives on the heap, so this reference survives the move into tasks_ and any growth
    // of that vector while the body starts further routines.
    RoutineTask& started = *task;
    const HandleId id = started.id;
    tasks_.push_back(std::move(task));
    ++live_;
    engine_.MarkChanged();
    Resume(started);
    // The routine may have ended without suspending, in which case the handle already reads as not
    // running.
    return RoutineHandle(id);
}

bool RoutineScheduler::Stop(RoutineHandle routine) {
    auto* task = static_cast<RoutineTask*>(HandleTable::Resolve(routine.Id(), HandleKind::Routine));
    if (!task || task->dead) return false;
    if (task->scheduler != this) {
        Log::Error("StopRoutine: the routine belongs to another engine");
        return false;
    }
    if (task->running)
        task->stopRequested = true;  // it is on the stack right now: end it when it next suspends
    else
        Finish(*task);
    return true;
}

void RoutineScheduler::StopOwnedBy(HandleId owner) {
    // Indexing is needed here because Finish runs destructors of the routine's locals, and these
    // may start routines and reallocate tasks_.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        RoutineTask& task = *tasks_[i];
        if (task.dead || !task.hasOwner || task.owner != owner) continue;
        if (task.running)
            task.stopRequested = true;
        else
            Finish(task);
    }
}

// A routine that is executing is only flagged here; Resume finishes it once control comes back.
void RoutineScheduler::StopAll() {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        RoutineTask& task = *tasks_[i];
        if (task.dead) continue;
        if (task.running)
            task.stopRequested = true;
        else
            Finish(task);
    }
}

Component* RoutineScheduler::OwnerOf(RoutineHandle routine) const {
    auto* task = static_cast<RoutineTask*>(HandleTable::Resolve(routine.Id(), HandleKind::Routine));
    if (!task || !task->hasOwner) return nullptr;
    return static_cast<Component*>(HandleTable::Resolve(task->owner, HandleKind::Component));
}

// An owner handle that no longer resolves counts as gone, while a task without an owner is not
// tied to any component.
bool RoutineScheduler::OwnerAlive(const RoutineTask& task) const {
    if (!task.hasOwner) return true;
    const auto* owner = static_cast<const Component*>(HandleTable::Resolve(task.owner, HandleKind::Component));
    return owner && !owner->IsBeingDestroyed() && owner->GetNode().ActiveInHierarchy();
}

bool RoutineScheduler::FrameWaitOver(RoutineTask& task) {
    // Holds for every kind of wait below, so even a wait of 0 seconds lasts until a later frame.
    if (engine_.FrameCount() <= task.waitFrame) return false;
    switch (task.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::GameTime: return engine_.Time() >= task.due;
        case WaitKind::RealTime: return engine_.UnscaledTime() >= task.due;
        case WaitKind::Routine: return HandleTable::Resolve(task.awaited, HandleKind::Routine) == nullptr;
        case WaitKind::Until:
            try {
                return (*task.predicate)();
            } catch (const std::exception& error) {
                Log::Error(std::string("a routine's Until condition failed: ") + error.what());
            } catch (...) {
                Log::Error("a routine's Until condition failed with an unknown error");
            }
            // A condition that throws ends its routine, since it would otherwise be called again
            // each frame.
            Finish(task);
            return false;
        case WaitKind::None:
        case WaitKind::EndOfFrame: return false;
    }
    return false;
}

void RoutineScheduler::Resume(RoutineTask& task) {
    task.running = true;
    // Reset so that the check after resume() can tell whether an engine awaitable recorded a new
    // wait.
    task.wait = WaitKind::None;
    task.predicate = nullptr;
    // Copied because the routine overwrites task.resumePoint when it suspends again.
    std::coroutine_handle<> point = task.resumePoint;
    point.resume();
    task.running = false;
    if (!task.finished && !task.failed && !task.stopRequested && task.wait == WaitKind::None) {
        // Only the engine's awaitables know how to bring a routine back; anything else would leave it hanging.
        Log::Error("a routine awaited something that is not an engine awaitable; it is stopped");
    } else if (!task.finished && !task.failed && !task.stopRequested) {
        return;
    }
    Finish(task);
}

// Safe to reach twice, as the dead flag is set first. The task object itself is kept, so callers
// and the phase loops can still read it afterwards.
void RoutineScheduler::Finish(RoutineTask& task) {
    if (task.dead) return;
    task.dead = true;
    --live_;
    engine_.MarkChanged();  // whoever awaited it resumes next frame
    HandleTable::Release(task.id);  // reads "not running" before any destructor in the frame runs
    // The owner may already be gone, so its routine count is lowered only if the handle still
    // resolves.
    if (task.hasOwner)
        if (auto* owner = static_cast<Component*>(HandleTable::Resolve(task.owner, HandleKind::Component)))
            --owner->routines_;
    // The task's pointers are cleared before the frame is destroyed, so code run by destructors in
    // it finds no half-destroyed frame there. Destroying the top frame also destroys the
    // sub-routine frames it holds.
    Routine::Frame top = task.top;
    task.top = {};
    task.resumePoint = {};
    task.predicate = nullptr;
    if (top) top.destroy();
}

void RoutineScheduler::RunFrameWaits() {
    // Routines started during this phase are not in the count: they already ran up to their first wait.
    for (std::size_t i = 0, count = tasks_.size(); i < count; ++i) {
        RoutineTask& task = *tasks_[i];
        if (task.dead || task.running || task.wait == WaitKind::None || task.wait == WaitKind::EndOfFrame) continue;
        // Checked before the wait, so a condition is not evaluated on behalf of a dead or inactive
        // owner.
        if (!OwnerAlive(task)) {
            Finish(task);
            continue;
        }
        // False means either still waiting or already finished because the condition threw;
        // neither may be resumed.
        if (!FrameWaitOver(task) || task.dead) continue;
        Resume(task);
    }
}

void RoutineScheduler::RunEndOfFrame() {
    // Raised before the loop, so a routine that awaits EndOfFrame again while being resumed here
    // stores the new epoch and is not picked up twice.
    const std::uint64_t epoch = ++endOfFrameEpoch_;
    for (std::size_t i = 0, count = tasks_.size(); i < count; ++i) {
        RoutineTask& task = *tasks_[i];
        if (task.dead || task.running || task.wait != WaitKind::EndOfFrame || task.waitEpoch >= epoch) continue;
        if (!OwnerAlive(task)) {
            Finish(task);
            continue;
        }
        Resume(task);
    }
}

// Time waits do not ask for a frame here, because NextDue reports when they need one.
bool RoutineScheduler::NeedsNextFrame() const {
    for (const auto& task : tasks_) {
        if (task->dead) continue;
        switch (task->wait) {
            case WaitKind::GameTime:
            case WaitKind::RealTime:
            case WaitKind::Routine: break;
            case WaitKind::None:
            case WaitKind::NextFrame:
            case WaitKind::EndOfFrame:
            case WaitKind::Until: return true;
        }
    }
    return false;
}

// Puts both clocks on unscaled time so they can be compared. With unscaled time 10, 1.5 game
// seconds left and a scale of 0.5, the routine is due at 10 + 1.5 / 0.5 = 13. An overdue game wait
// counts as due now.
double RoutineScheduler::NextDue() const {
    double next = -1.0;
    const double scale = engine_.TimeScale();
    for (const auto& task : tasks_) {
        if (task->dead) continue;
        double due = -1.0;
        if (task->wait == WaitKind::RealTime) due = task->due;
        else if (task->wait == WaitKind::GameTime && scale > 0.0f)
            due = engine_.UnscaledTime() + std::max(0.0, task->due - engine_.Time()) / scale;
        if (due >= 0.0 && (next < 0.0 || due < next)) next = due;
    }
    return next;
}

void RoutineScheduler::Compact() {
    // This frees the task objects and shifts indexes, which the phase loops and Resume still use
    // while a routine is running.
    std::erase_if(tasks_, [](const std::unique_ptr<RoutineTask>& task) { return task->dead; });
}

}  // namespace detail
}  // namespace engine
