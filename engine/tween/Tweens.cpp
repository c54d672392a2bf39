/*
 * Makes tweens and acts on groups of them. The factories for single tweens fill a TweenSpec, which
 * MakeTween turns into a TweenData held by the engine's TweenWorld, tidying the numbers on the way
 * and returning a weak handle. Value tweens wrap the caller's function as the write step, while
 * DelayedCall animates nothing and uses its completion as the timer. The Tweens functions mostly
 * hand a predicate to the world's KillWhere or ForEach; without a world they answer 0, false or a
 * default, or do nothing.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/detail/MakeTween.h"
#include "engine/tween/detail/TweenWorld.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace engine {

namespace detail {

Tween MakeTween(TweenSpec plan) {
    // An engine named in the plan wins; the current one is the fallback for tweens with no node to
    // take it from.
    Engine* engine = plan.engine ? plan.engine : Engine::Current();
    if (!engine) {
        Log::Error(std::string(plan.what) + ": there is no engine to run it");
        return {};
    }
    TweenData& tween = engine->Service<TweenWorld>().Create(false);
    // `to` has room for four numbers, so the count is kept within 0..4; 0 makes a tween that only
    // measures time.
    tween.dims = std::clamp(plan.dims, 0, 4);
    tween.to = plan.to;
    // The numbers are copied here, so `from` may point at a caller's local. hasFrom records that
    // the start value was given and need not be read.
    if (plan.from) {
        std::copy_n(plan.from, tween.dims, tween.from.begin());
        tween.hasFrom = true;
    }
    // A negative, NaN or infinite duration becomes 0, giving a tween that completes as soon as it
    // runs. For a speed-based tween this same field holds the speed.
    tween.duration = std::isfinite(plan.duration) ? std::max(0.0, static_cast<double>(plan.duration)) : 0.0;
    tween.read = std::move(plan.read);
    tween.write = std::move(plan.write);
    if (plan.targetNode) tween.targetNode = Handle<Node>(plan.targetNode);
    if (plan.targetComponent) tween.targetComponent = Handle<Component>(plan.targetComponent);
    return Tween(TweenPool::RefOf(tween));
}

}  // namespace detail

namespace {

// A tween of one free number from `from` to `to`, each step handed to `onValue`.
Tween ValueTween(const char* what, double from, double to, float duration, std::function<void(double)> onValue) {
    detail::TweenSpec plan;
    plan.dims = 1;
    plan.to[0] = to;
    plan.from = &from;  // read while the tween is made
    plan.duration = duration;
    plan.what = what;
    // With no function to call, write stays empty and the tween just runs its time.
    if (onValue) {
        plan.write = [onValue = std::move(onValue)](const double* value) {
            onValue(value[0]);
            // There is no target that could disappear, so the step reports success each time.
            return true;
        };
    }
    return detail::MakeTween(std::move(plan));
}

}  // namespace

Tween DOFloat(float from, float to, float duration, std::function<void(float)> onValue) {
    std::function<void(double)> step;
    // The wrapper is built only around a real function. A lambda holding an empty one would itself
    // count as set, pass the check in ValueTween and throw std::bad_function_call when run.
    if (onValue) step = [onValue = std::move(onValue)](double value) { onValue(static_cast<float>(value)); };
    return ValueTween("DOFloat", from, to, duration, std::move(step));
}

Tween DOInt(int from, int to, float duration, std::function<void(int)> onValue) {
    std::function<void(double)> step;
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A
    // plain cast would cut 2.9 down to 2.
    if (onValue) step = [onValue = std::move(onValue)](double value) { onValue(static_cast<int>(std::lround(value))); };
    return ValueTween("DOInt", from, to, duration, std::move(step));
}

Tween DelayedCall(float delay, std::function<void()> callback) {
    detail::TweenSpec plan;
    // The wait is the tween's duration, not its delay, so Elapsed() counts it and a SetDelay on
    // the result adds to it.
    plan.duration = delay;
    plan.what = "DelayedCall";
    return detail::MakeTween(std::move(plan)).SetEase(Ease::Linear).OnComplete(std::move(callback));
}

Sequence CreateSequence() {
    detail::TweenWorld* world = detail::TweenWorld::Current(true);
    if (!world) {
        Log::Error("CreateSequence: there is no engine to run it");
        // The empty handle lets a chain of Append and Join calls run through without effect.
        return {};
    }
    return Sequence(detail::TweenPool::RefOf(world->Create(true)));
}

// ---- Tweens ------------------------------------------------------------------------------------------------------

namespace {

detail::TweenWorld* World() { return detail::TweenWorld::Current(false); }

}  // namespace

int Tweens::KillById(std::string_view id, bool complete) {
    detail::TweenWorld* world = World();
    if (!world) return 0;
    return world->KillWhere([id](const detail::TweenData& t) { return t.id == id; }, complete);
}

int Tweens::KillByTarget(const Node* target, bool complete) {
    detail::TweenWorld* world = World();
    // Null is turned away before a handle is made from it, so it cannot match tweens that have no
    // target.
    if (!world || !target) return 0;
    const Handle<Node> handle(target);
    return world->KillWhere([handle](const detail::TweenData& t) { return t.targetNode == handle; }, complete);
}

int Tweens::KillByTarget(const Component* target, bool complete) {
    detail::TweenWorld* world = World();
    if (!world || !target) return 0;
    const Handle<Component> handle(target);
    // Compares component targets alone; tweens aimed at the node that owns the component are not
    // matched.
    return world->KillWhere([handle](const detail::TweenData& t) { return t.targetComponent == handle; }, complete);
}

int Tweens::KillAll(bool complete) {
    detail::TweenWorld* world = World();
    if (!world) return 0;
    return world->KillWhere([](const detail::TweenData&) { return true; }, complete);
}

int Tweens::CompleteById(std::string_view id) {
    detail::TweenWorld* world = World();
    if (!world) return 0;
    // Finished tweens kept for a restart are skipped, so they are not completed a second time.
    return world->ForEach([id](const detail::TweenData& t) { return t.id == id && !t.complete; },
                          [world](detail::TweenData& t) { world->Complete(t); });
}

int Tweens::PauseById(std::string_view id) {
    detail::TweenWorld* world = World();
    if (!world) return 0;
    // Tweens already paused do not match, so they are left out of the count.
    return world->ForEach([id](const detail::TweenData& t) { return t.id == id && t.playing; },
                          [](detail::TweenData& t) { t.playing = false; });
}

int Tweens::PlayById(std::string_view id) {
    detail::TweenWorld* world = World();
    if (!world) return 0;
    const int played =
        world->ForEach([id](const detail::TweenData& t) { return t.id == id && !t.playing && !t.complete; },
                       [](detail::TweenData& t) { t.playing = true; });
    // The flags were set directly, without going through TweenPlay, so the engine is woken here,
    // once for the whole group.
    if (played > 0) world->GetEngine().KeepAnimating();
    return played;
}

bool Tweens::IsTweening(std::string_view id) {
    detail::TweenWorld* world = World();
    if (!world) return false;
    // The action is empty because only the number of matches matters. A paused tween does not
    // count as tweening.
    return world->ForEach([id](const detail::TweenData& t) { return t.id == id && t.playing && !t.complete; },
                          [](detail::TweenData&) {}) > 0;
}

std::size_t Tweens::ActiveCount() {
    detail::TweenWorld* world = World();
    return world ? world->ActiveCount() : 0;
}

Ease Tweens::DefaultEase() {
    detail::TweenWorld* world = detail::TweenWorld::Current(true);
    // With no world to ask, OutQuad is the answer.
    return world ? world->DefaultEase() : Ease::OutQuad;
}

void Tweens::SetDefaultEase(Ease ease) {
    // The setting lives in the world, so without one the call has no effect.
    if (detail::TweenWorld* world = detail::TweenWorld::Current(true)) world->SetDefaultEase(ease);
}

}  // namespace engine
