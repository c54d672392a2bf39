#pragma once
// One engine's tweens (an engine service): made on the first tween, pumped in the engine's Tweens phase, gone
// with the engine. Handles reach it through the tween pool; the static Tweens calls through the current engine.

#include "engine/core/Engine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/detail/TweenData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace engine::detail {

class TweenWorld {
public:
    static constexpr FramePhase kPhase = FramePhase::Tweens;
    static constexpr std::size_t kMaxMadeDuringPass = 1000;

    explicit TweenWorld(Engine& engine);
    // Tweens still alive die silently with their engine.
    ~TweenWorld();
    TweenWorld(const TweenWorld&) = delete;
    TweenWorld& operator=(const TweenWorld&) = delete;

    // The world of the current engine (made on first use when `create`); nullptr without an engine.
    static TweenWorld* Current(bool create);

    Engine& GetEngine() const { return engine_; }

    // A new top-level tween, scheduled to start (see Tween.h for when).
    TweenData& Create(bool sequence);
    // One frame: moves every playing top-level tween.
    void Pump();

    // ---- Control of one top-level tween ----
    void Kill(TweenData& tween, bool complete);
    void Complete(TweenData& tween);
    void Restart(TweenData& tween, bool includeDelay);
    // Dies without a callback (its target is gone, or its world is).
    void StopSilently(TweenData& tween);

    // ---- Many at once (top-level tweens only); each answers how many it touched ----
    int KillWhere(const std::function<bool(const TweenData&)>& match, bool complete);
    int ForEach(const std::function<bool(const TweenData&)>& match, const std::function<void(TweenData&)>& action);
    std::size_t ActiveCount() const;

    Ease DefaultEase() const { return defaultEase_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }

    // Runs a user callback: exceptions are logged, and the tween system stays consistent whatever it does.
    void Call(const std::function<void()>& callback);
    // Brackets work that may run callbacks: dead tweens are freed only when the outermost bracket ends.
    void Enter() { ++busy_; }
    void Leave();

    // Sets when a tween made (or restarted) now first moves.
    void ScheduleStart(TweenData& tween) const;

private:
    void Flush();
    void Advance(TweenData& tween, double dt);

    Engine& engine_;
    std::vector<TweenData*> active_;  // top-level tweens, in the order made
    std::vector<TweenData*> dead_;    // waiting to be freed
    std::vector<TweenData*> releasing_;
    int busy_ = 0;
    bool updating_ = false;
    std::uint64_t lastUpdatedFrame_ = 0;
    Ease defaultEase_ = Ease::OutQuad;
};

}  // namespace engine::detail
