#include "engine/tween/detail/TweenRunner.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/detail/TweenWorld.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine::detail {

namespace {

// A long frame over a short looping sequence walks at most this many loops; earlier ones are skipped.
constexpr int kMaxLoopsPerStep = 64;

// One run over a top-level tween: it goes on while its root is neither dead nor jumped elsewhere.
struct Run {
    TweenData& root;
    std::uint32_t epoch;

    bool Alive() const { return !root.IsDead() && root.epoch == epoch; }
    // Runs a callback in its slot (moved out meanwhile, so it may replace itself); false when the run must stop.
    bool Fire(std::function<void()>& slot) {
        if (slot) {
            std::function<void()> running = std::move(slot);
            root.world->Call(running);
            if (!slot) slot = std::move(running);
        }
        return Alive();
    }
    // The root dies without callbacks.
    bool Stop() {
        root.world->StopSilently(root);
        return false;
    }
};

// Where a play position falls: the loop and the seconds into it (a finished tween: the end of its last loop).
void Split(const TweenData& tween, double fullPos, int& loop, double& position) {
    if (tween.duration <= 0.0) {
        loop = std::max(tween.loops, 1) - 1;
        position = 0.0;
        return;
    }
    const double loops = std::floor(fullPos / tween.duration);
    if (tween.loops >= 0 && loops >= tween.loops) {
        loop = tween.loops - 1;
        position = tween.duration;
        return;
    }
    loop = static_cast<int>(std::min(loops, static_cast<double>(INT_MAX - 1)));
    position = std::clamp(fullPos - loops * tween.duration, 0.0, tween.duration);
}

// How far along the curve a loop position is; odd yoyo loops run the curve backwards.
double Eased(const TweenData& tween, int loop, double position) {
    const double t = tween.duration > 0.0 ? position / tween.duration : 1.0;
    const bool backwards = tween.loopType == LoopType::Yoyo && loop % 2 == 1;
    return EvaluatePrecise(tween.ease, backwards ? 1.0 - t : t, tween.easeParams);
}

bool ApplyValue(TweenData& tween, int loop, double position) {
    if (!tween.write) return true;  // delayed calls move nothing
    const double e = Eased(tween, loop, position);
    const double offset = tween.loopType == LoopType::Incremental ? loop : 0.0;
    double value[4] = {};
    for (int i = 0; i < tween.dims; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        value[i] = (e == 1.0 && offset == 0.0) ? tween.to[k] : tween.from[k] + tween.change[k] * (offset + e);
    }
    return tween.write(value);
}

// Seconds to cover the distance at the tween's speed (the duration field holds the speed until then).
double SpeedDuration(const TweenData& tween, const std::array<double, 4>& change) {
    double squares = 0.0;
    for (int i = 0; i < tween.dims; ++i)
        squares += change[static_cast<std::size_t>(i)] * change[static_cast<std::size_t>(i)];
    const double speed = tween.duration;
    return speed > 0.0 ? std::sqrt(squares) / speed : 0.0;
}

// Takes the start value (unless given) and settles relative ends and speed-based durations.
bool Startup(TweenData& tween) {
    if (tween.isSequence || tween.dims == 0) return true;
    if (!tween.hasFrom && (!tween.read || !tween.read(tween.from.data()))) return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(tween.dims); ++i) {
        if (tween.relative) tween.to[i] += tween.from[i];
        tween.change[i] = tween.to[i] - tween.from[i];
    }
    tween.relative = false;
    if (tween.speedBased) {
        tween.duration = SpeedDuration(tween, tween.change);
        tween.speedBased = false;
    }
    return true;
}

// The timeline position of a sequence at a loop position (its own ease, yoyo backwards), within 0..duration.
double Timeline(const TweenData& sequence, int loop, double position) {
    if (sequence.duration <= 0.0) return 0.0;
    return std::clamp(Eased(sequence, loop, position) * sequence.duration, 0.0, sequence.duration);
}

bool MoveSequence(Run& run, TweenData& sequence, double target, bool fire);

// Puts a nested tween at `local` seconds of its own play, with its callbacks when `fire`.
bool GotoNested(Run& run, TweenData& tween, double local, bool forward, bool fire) {
    if (tween.rendered && tween.fullPos == local) return true;
    if (!TargetsAlive(tween)) return run.Stop();
    if (!tween.started) {
        if (!Startup(tween)) return run.Stop();
        tween.started = true;
        if (fire && !run.Fire(tween.onStart)) return false;
    }
    if (tween.isSequence) {
        if (!MoveSequence(run, tween, local, fire)) return false;
    } else {
        int loop = 0;
        double position = 0.0;
        Split(tween, local, loop, position);
        if (!ApplyValue(tween, loop, position)) return run.Stop();
        tween.loop = loop;
        tween.position = position;
    }
    tween.fullPos = local;
    tween.rendered = true;
    if (fire && !run.Fire(tween.onUpdate)) return false;
    if (local >= tween.FullDuration()) {
        if (forward && !tween.completeFired) {
            tween.completeFired = true;
            if (fire && !run.Fire(tween.onComplete)) return false;
        }
    } else {
        tween.completeFired = false;
    }
    return true;
}

// Moves a sequence's timeline from where it is to `to`: nested tweens in the swept span are brought there (in
// order going forward, in reverse going back), and callbacks passed fire. Forward passes take (from, to], or
// [from, to] when `includeStart`; backward ones [to, from).
bool Sweep(Run& run, TweenData& sequence, double to, bool includeStart, bool fire) {
    const double from = sequence.timeline;
    auto& items = sequence.items;
    if (to >= from) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            SequenceItem& item = items[i];
            if (item.tween) {
                const double length = item.tween->FullDuration();
                if (item.at > to || item.at + length < from) continue;
                if (!GotoNested(run, *item.tween, std::clamp(to - item.at, 0.0, length), true, fire)) return false;
            } else if (fire && item.callback) {
                const bool passed = item.at <= to && (includeStart ? item.at >= from : item.at > from);
                if (passed && !run.Fire(item.callback)) return false;
            }
        }
    } else {
        for (std::size_t i = items.size(); i-- > 0;) {
            SequenceItem& item = items[i];
            if (item.tween) {
                const double length = item.tween->FullDuration();
                if (item.at > from || item.at + length < to) continue;
                if (!GotoNested(run, *item.tween, std::clamp(to - item.at, 0.0, length), false, fire)) return false;
            } else if (fire && item.callback) {
                if (item.at >= to && item.at < from && !run.Fire(item.callback)) return false;
            }
        }
    }
    sequence.timeline = to;
    return true;
}

// Brings a sequence to a play position, loop by loop: restart loops rewind the timeline (silently) between
// loops, yoyo loops turn it around.
bool MoveSequence(Run& run, TweenData& sequence, double target, bool fire) {
    const double duration = sequence.duration;
    int toLoop = 0;
    double toPosition = 0.0;
    Split(sequence, target, toLoop, toPosition);
    const bool first = !sequence.rendered;
    if (first) {
        sequence.timeline = 0.0;
        sequence.loop = 0;
        sequence.position = 0.0;
        sequence.rendered = true;
    }
    const bool rewinds = sequence.loopType != LoopType::Yoyo;
    int loop = sequence.loop;
    if (toLoop == loop) {
        if (!Sweep(run, sequence, Timeline(sequence, toLoop, toPosition), first, fire)) return false;
    } else if (toLoop > loop) {
        if (toLoop - loop > kMaxLoopsPerStep) loop = toLoop - kMaxLoopsPerStep;
        if (!Sweep(run, sequence, Timeline(sequence, loop, duration), first, fire)) return false;
        for (int next = loop + 1; next <= toLoop; ++next) {
            if (rewinds && !Sweep(run, sequence, 0.0, false, false)) return false;
            sequence.loop = next;
            const double position = next == toLoop ? toPosition : duration;
            if (!Sweep(run, sequence, Timeline(sequence, next, position), rewinds, fire)) return false;
        }
    } else {
        if (loop - toLoop > kMaxLoopsPerStep) loop = toLoop + kMaxLoopsPerStep;
        if (!Sweep(run, sequence, Timeline(sequence, loop, 0.0), false, fire)) return false;
        for (int previous = loop - 1; previous >= toLoop; --previous) {
            if (rewinds && !Sweep(run, sequence, duration, false, false)) return false;
            sequence.loop = previous;
            const double position = previous == toLoop ? toPosition : 0.0;
            if (!Sweep(run, sequence, Timeline(sequence, previous, position), false, fire)) return false;
        }
    }
    sequence.loop = toLoop;
    sequence.position = toPosition;
    return true;
}

// Puts a top-level tween at a play position without callbacks of its own; false when it died.
bool Place(Run& run, TweenData& tween, double fullPos, bool fire) {
    if (tween.isSequence) {
        if (!MoveSequence(run, tween, fullPos, fire)) return false;
    } else {
        int loop = 0;
        double position = 0.0;
        Split(tween, fullPos, loop, position);
        if (!ApplyValue(tween, loop, position)) return run.Stop();
        tween.loop = loop;
        tween.position = position;
    }
    tween.fullPos = fullPos;
    tween.rendered = true;
    return true;
}

void Finish(Run& run, TweenData& tween) {
    tween.complete = true;
    if (!run.Fire(tween.onComplete)) return;
    if (tween.autoKill) tween.world->Kill(tween, false);
}

}  // namespace

bool TargetsAlive(const TweenData& tween) {
    if (!tween.targetNode.IsNull() && !tween.targetNode.IsAlive()) return false;
    if (!tween.targetComponent.IsNull() && !tween.targetComponent.IsAlive()) return false;
    // A sequence stops as soon as anything it animates is gone, not only when its timeline gets there.
    for (const SequenceItem& item : tween.items)
        if (item.tween && !TargetsAlive(*item.tween)) return false;
    return true;
}

int LoopsDone(const TweenData& tween, double fullPos) {
    if (tween.duration <= 0.0) return std::max(tween.loops, 1);
    const double loops = std::floor(fullPos / tween.duration);
    const double cap = tween.loops >= 0 ? tween.loops : static_cast<double>(INT_MAX);
    return static_cast<int>(std::clamp(loops, 0.0, cap));
}

void AdvanceTween(TweenData& tween, double dt) {
    Run run{tween, tween.epoch};
    if (!TargetsAlive(tween)) {
        run.Stop();
        return;
    }
    if (!tween.delayDone) {
        tween.delayElapsed += dt;
        if (tween.delayElapsed < tween.delay) return;
        dt = tween.delayElapsed - tween.delay;
        tween.delayDone = true;
    }
    if (!tween.started) {
        if (!Startup(tween)) {
            run.Stop();
            return;
        }
        tween.started = true;
        if (!run.Fire(tween.onStart)) return;
    }
    const double full = tween.FullDuration();
    const double target = std::min(tween.fullPos + dt, full);
    if (tween.rendered && target == tween.fullPos) return;  // held (time scale 0)
    const int loopsBefore = tween.rendered ? LoopsDone(tween, tween.fullPos) : 0;
    if (!Place(run, tween, target, true)) return;
    if (!run.Fire(tween.onUpdate)) return;
    const int loopsAfter = target >= full ? std::max(tween.loops, 1) : LoopsDone(tween, target);
    for (int i = loopsBefore; i < loopsAfter; ++i)
        if (!run.Fire(tween.onStepComplete)) return;
    if (target >= full) Finish(run, tween);
}

bool JumpToEnd(TweenData& tween) {
    Run run{tween, ++tween.epoch};
    if (!TargetsAlive(tween)) return run.Stop();
    tween.delayDone = true;
    if (!tween.started) {
        if (!Startup(tween)) return run.Stop();
        tween.started = true;
        if (!run.Fire(tween.onStart)) return false;
    }
    if (!Place(run, tween, tween.FullDuration(), false)) return false;
    Finish(run, tween);
    return !tween.IsDead();
}

void Rewind(TweenData& tween) {
    Run run{tween, ++tween.epoch};
    if (!tween.rendered) return;
    if (tween.isSequence) {
        if (!Sweep(run, tween, 0.0, false, false)) return;
        tween.rendered = false;  // so callbacks at the very start fire again
    } else if (!ApplyValue(tween, 0, 0.0)) {
        run.Stop();
        return;
    }
    tween.fullPos = 0.0;
    tween.loop = 0;
    tween.position = 0.0;
}

double MakeNested(TweenData& tween) {
    if (tween.loops < 0) {
        Log::Warning("a tween with infinite loops plays its loop once inside a sequence");
        tween.loops = 1;
    }
    if (tween.speedBased) {
        // The timeline needs a length now: the distance from where the target is at this moment.
        std::array<double, 4> change = tween.to;
        std::array<double, 4> current{};
        if (!tween.relative && !tween.hasFrom && tween.read && tween.read(current.data())) {
            for (std::size_t i = 0; i < 4; ++i) change[i] = tween.to[i] - current[i];
        } else if (!tween.relative && tween.hasFrom) {
            for (std::size_t i = 0; i < 4; ++i) change[i] = tween.to[i] - tween.from[i];
        }
        tween.duration = SpeedDuration(tween, change);
        tween.speedBased = false;
    }
    const double delay = tween.delay;
    tween.nested = true;
    tween.autoKill = false;
    tween.delay = 0.0;
    tween.delayElapsed = 0.0;
    tween.delayDone = true;
    tween.playing = true;
    return delay;
}

}  // namespace engine::detail
