#include "util/Timer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "util/GameUtil.h"
#include "util/TimerManager.h"

#include <algorithm>
#include <cmath>

// ---- Owner -----------------------------------------------------------------------------------------------------

TimerOwner::TimerOwner(const engine::Component* component) : component_(component) {}

TimerOwner::TimerOwner(const engine::Node* node) : node_(node) {}

bool TimerOwner::IsGone() const {
    if (!component_.IsNull() && !component_.IsAlive()) return true;
    if (!node_.IsNull() && !node_.IsAlive()) return true;
    return false;
}

// ---- Timer -----------------------------------------------------------------------------------------------------

Timer::Timer(float duration, Action onComplete, UpdateAction onUpdate, bool isLooped, bool useRealTime,
             TimerOwner owner)
    : duration_(std::isfinite(duration) && duration > 0 ? duration : 0.0f),
      onComplete_(std::move(onComplete)),
      onUpdate_(std::move(onUpdate)),
      isLooped_(isLooped),
      useRealTime_(useRealTime),
      owner_(owner) {}

std::shared_ptr<Timer> Timer::Register(float duration, Action onComplete, UpdateAction onUpdate, bool isLooped,
                                       bool useRealTime, TimerOwner owner) {
    std::shared_ptr<Timer> timer(
        new Timer(duration, std::move(onComplete), std::move(onUpdate), isLooped, useRealTime, owner));
    TimerManager* manager = TimerManager::GetSingleton();
    if (!manager) {
        engine::Log::Error("Timer.Register: no running engine; the timer never runs");
        timer->isCancelled_ = true;
        return timer;
    }
    timer->manager_ = engine::Handle<TimerManager>(manager);
    timer->startTime_ = timer->WorldTime();
    manager->Add(timer);
    return timer;
}

double Timer::WorldTime() const {
    // A timer whose engine has gone keeps the last time it saw.
    if (TimerManager* manager = manager_.Get()) {
        engine::Engine& engine = manager->GetEngine();
        lastWorldTime_ = useRealTime_ ? engine.UnscaledTime() : engine.Time();
    }
    return lastWorldTime_;
}

bool Timer::IsDone() const { return isCompleted_ || isCancelled_ || owner_.IsGone(); }

float Timer::GetTimeElapsed() const {
    if (isCompleted_) return duration_;
    double until = isCancelled_ || isPaused_ ? stoppedAt_ : WorldTime();
    return float(std::clamp(until - startTime_, 0.0, double(duration_)));
}

float Timer::GetTimeRemaining() const { return duration_ - GetTimeElapsed(); }

void Timer::Cancel(bool isCompleted) {
    if (IsDone()) return;
    stoppedAt_ = isPaused_ ? stoppedAt_ : WorldTime();
    isCancelled_ = true;
    // Not again from inside its own completion.
    if (isCompleted && !firing_) GameUtil::TryCatchAction(onComplete_);
}

void Timer::Pause() {
    if (isPaused_ || IsDone()) return;
    stoppedAt_ = WorldTime();
    isPaused_ = true;
}

void Timer::Resume() {
    if (!isPaused_ || IsDone()) return;
    startTime_ += WorldTime() - stoppedAt_;
    isPaused_ = false;
    if (TimerManager* manager = manager_.Get()) manager->GetEngine().KeepWorking();  // to ask for its time again
}

void Timer::Cancel(const std::shared_ptr<Timer>& timer, bool isCompleted) {
    if (timer) timer->Cancel(isCompleted);
}

void Timer::Pause(const std::shared_ptr<Timer>& timer) {
    if (timer) timer->Pause();
}

void Timer::Resume(const std::shared_ptr<Timer>& timer) {
    if (timer) timer->Resume();
}

void Timer::CancelAllRegisteredTimers() {
    if (TimerManager* manager = TimerManager::Existing()) manager->CancelAll();
}

void Timer::Update() {
    if (IsDone() || isPaused_) return;
    if (onUpdate_) {
        float elapsed = GetTimeElapsed();
        GameUtil::TryCatchAction([&] { onUpdate_(elapsed); });
        if (IsDone() || isPaused_) return;  // the update may cancel or pause it
    }
    double now = WorldTime();
    if (now < startTime_ + duration_) return;
    if (isLooped_) {
        // Keep the cadence; a round lost to a long frame is skipped, not fired twice.
        startTime_ += duration_;
        if (now - startTime_ >= duration_) startTime_ = now;
    } else {
        isCompleted_ = true;
    }
    firing_ = true;
    GameUtil::TryCatchAction(onComplete_);
    firing_ = false;
}

// ---- Manager ---------------------------------------------------------------------------------------------------

void TimerManager::onAwake() {
    hook_ = GetEngine().AddFrameHook(engine::FramePhase::Timers, [this] { UpdateTimers(); });
}

void TimerManager::OnDestroy() {
    if (hook_) GetEngine().RemoveFrameHook(hook_);
    // Nothing will update them again: they read as finished, and never call back.
    for (auto* list : {&timers_, &added_})
        for (auto& timer : *list) timer->isCancelled_ = true;
    timers_.clear();
    added_.clear();
}

void TimerManager::Add(std::shared_ptr<Timer> timer) { added_.push_back(std::move(timer)); }

void TimerManager::CancelAll() {
    for (auto* list : {&timers_, &added_})
        for (auto& timer : *list) timer->Cancel(false);
}

std::size_t TimerManager::Count() const {
    std::size_t count = 0;
    for (const auto* list : {&timers_, &added_})
        for (const auto& timer : *list) count += timer->IsDone() ? 0 : 1;
    return count;
}

void TimerManager::UpdateTimers() {
    // Timers registered from here on (by a callback) wait for the next frame.
    timers_.insert(timers_.end(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
    added_.clear();
    // By index: callbacks only append to added_, never to timers_.
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        std::shared_ptr<Timer> timer = timers_[i];
        timer->Update();
    }
    std::erase_if(timers_, [](const std::shared_ptr<Timer>& timer) { return timer->IsDone(); });
    // The next frame only for what must see every frame; the rest when it runs out (a paused timer, or one on a
    // frozen game clock, never until it is resumed).
    engine::Engine& engine = GetEngine();
    if (!added_.empty()) engine.KeepWorking();
    for (const std::shared_ptr<Timer>& timer : timers_) {
        if (timer->isPaused_) continue;
        const double due = timer->startTime_ + timer->duration_;
        if (timer->onUpdate_) engine.KeepWorking();
        else if (timer->useRealTime_) engine.KeepAnimatingAt(due);
        else engine.KeepAnimatingAtGameTime(due);
    }
}
