/*
 * Carries out the calls made on Tween and Sequence handles. A handle holds an index and a serial,
 * which are resolved through the shared TweenPool on each call; a null result makes the call do
 * nothing or answer an empty value. Settings are written straight into the TweenData, while
 * restart, complete and kill go to the tween's TweenWorld. The Sequence methods build a timeline:
 * they check that the sequence is still open and that the tween may join, pass it to MakeNested,
 * then record its place while keeping the duration and lastInsertAt in step.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/detail/TweenData.h"
#include "engine/tween/detail/TweenRunner.h"
#include "engine/tween/detail/TweenWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace detail {

namespace {

TweenData* Find(TweenRef ref) { return TweenPool::Instance().Resolve(ref); }

// A top-level tween to control; a nested one is refused with a warning.
TweenData* FindControllable(TweenRef ref, const char* what) {
    TweenData* tween = Find(ref);
    // A tween that is gone passes through as null without a warning; the warning is for live
    // tweens owned by a sequence.
    if (tween && tween->nested) {
        Log::Warning(std::string("tween ") + what + ": it belongs to a sequence; control the sequence instead");
        return nullptr;
    }
    return tween;
}

// Settings that shape the timeline are fixed once the tween has started or joined a sequence.
TweenData* FindUnstarted(TweenRef ref, const char* what) {
    TweenData* tween = Find(ref);
    if (!tween) return nullptr;
    // Nested counts as too late even before anything has played, because the parent has already
    // used this tween's delay and length to place it.
    if (tween->started || tween->nested) {
        Log::Warning(std::string("tween ") + what + ": too late, the tween has started or is in a sequence");
        return nullptr;
    }
    return tween;
}

}  // namespace

void TweenSetId(TweenRef ref, std::string id) {
    if (TweenData* tween = Find(ref)) tween->id = std::move(id);
}

void TweenSetTarget(TweenRef ref, const Node* node) {
    if (TweenData* tween = Find(ref)) {
        // A tween has one target, either a node or a component. Setting one kind clears the other,
        // so KillByTarget matches the latest choice alone.
        tween->targetNode = Handle<Node>(node);
        tween->targetComponent.Reset();
    }
}

void TweenSetTarget(TweenRef ref, const Component* component) {
    if (TweenData* tween = Find(ref)) {
        tween->targetComponent = Handle<Component>(component);
        tween->targetNode.Reset();
    }
}

void TweenSetEase(TweenRef ref, Ease ease, EaseParams params) {
    if (TweenData* tween = Find(ref)) {
        tween->ease = ease;
        tween->easeParams = params;
    }
}

void TweenSetLoops(TweenRef ref, int loops, LoopType type) {
    TweenData* tween = Find(ref);
    if (!tween) return;
    // The parent's length was worked out from this tween's FullDuration() when it was placed, so a
    // new loop count would not reach it. Unlike the delay, the count may still change on a
    // top-level tween that has started.
    if (tween->nested) {
        Log::Warning("tween SetLoops: too late, the tween is in a sequence");
        return;
    }
    // Any negative count is stored as -1, the mark for endless; 0 becomes 1 and 3 stays 3.
    tween->loops = loops < 0 ? -1 : std::max(loops, 1);
    tween->loopType = type;
}

void TweenSetDelay(TweenRef ref, float seconds) {
    if (TweenData* tween = FindUnstarted(ref, "SetDelay")) {
        // NaN and infinity count as no delay, and so does a negative number.
        tween->delay = std::isfinite(seconds) ? std::max(0.0, static_cast<double>(seconds)) : 0.0;
        // The delay may change while it is running down, so it is compared with the time already
        // waited: after 0.2 s, a new delay of 0.5 is not done, while one of 0.1 is done at once.
        tween->delayDone = tween->delayElapsed >= tween->delay;
    }
}

void TweenSetSpeedBased(TweenRef ref, bool speedBased) {
    TweenData* tween = FindUnstarted(ref, "SetSpeedBased");
    if (!tween) return;
    // A sequence's duration is built from its items, so it cannot be read as a speed.
    if (tween->isSequence) {
        Log::Warning("tween SetSpeedBased: a sequence has no speed");
        return;
    }
    tween->speedBased = speedBased;
}

void TweenSetRelative(TweenRef ref, bool relative) {
    // Asking for a relative sequence is dropped without a warning, as a sequence has no end value
    // of its own to offset.
    if (TweenData* tween = FindUnstarted(ref, "SetRelative")) tween->relative = relative && !tween->isSequence;
}

void TweenSetUpdate(TweenRef ref, bool ignoreTimeScale) {
    if (TweenData* tween = Find(ref)) tween->unscaled = ignoreTimeScale;
}

void TweenSetTimeScale(TweenRef ref, float scale) {
    TweenData* tween = Find(ref);
    if (!tween) return;
    // A negative scale becomes 0, which holds the tween; NaN or infinity falls back to the normal
    // speed of 1.
    tween->timeScale = std::isfinite(scale) ? std::max(scale, 0.0f) : 1.0f;
    // This call may be what releases a tween held at 0, so the engine is told that there is
    // something to animate again.
    if (tween->timeScale > 0.0f) tween->world->GetEngine().KeepAnimating();
}

void TweenSetAutoKill(TweenRef ref, bool autoKill) {
    // Auto-kill stays off for a nested tween whatever is asked, since its sequence still holds a
    // pointer to it.
    if (TweenData* tween = Find(ref)) tween->autoKill = autoKill && !tween->nested;
}

// Allowed at any time, also on nested tweens. Passing an empty function removes the callback set
// before.
void TweenSetCallback(TweenRef ref, TweenCallback which, std::function<void()> callback) {
    TweenData* tween = Find(ref);
    if (!tween) return;
    switch (which) {
        case TweenCallback::Start: tween->onStart = std::move(callback); break;
        case TweenCallback::Update: tween->onUpdate = std::move(callback); break;
        case TweenCallback::StepComplete: tween->onStepComplete = std::move(callback); break;
        case TweenCallback::Complete: tween->onComplete = std::move(callback); break;
        case TweenCallback::Kill: tween->onKill = std::move(callback); break;
    }
}

bool TweenIsActive(TweenRef ref) { return Find(ref) != nullptr; }

bool TweenIsPlaying(TweenRef ref) {
    const TweenData* tween = Find(ref);
    // A nested tween answers false even while its sequence is moving it; ask the sequence instead.
    return tween && !tween->nested && tween->playing && !tween->complete;
}

bool TweenIsComplete(TweenRef ref) {
    const TweenData* tween = Find(ref);
    return tween && tween->complete;
}

float TweenDuration(TweenRef ref, bool includeLoops) {
    const TweenData* tween = Find(ref);
    // While speedBased is set, duration may still hold units per second, so 0 is answered in place
    // of a misleading number of seconds.
    if (!tween || tween->speedBased) return 0.0f;
    return static_cast<float>(includeLoops ? tween->FullDuration() : tween->duration);
}

float TweenElapsed(TweenRef ref, bool includeLoops) {
    const TweenData* tween = Find(ref);
    if (!tween) return 0.0f;
    return static_cast<float>(includeLoops ? tween->fullPos : tween->position);
}

int TweenCompletedLoops(TweenRef ref) {
    const TweenData* tween = Find(ref);
    // Before the first render there is no position to count loops from, so the answer is 0.
    return tween && tween->rendered ? LoopsDone(*tween, tween->fullPos) : 0;
}

std::string TweenId(TweenRef ref) {
    const TweenData* tween = Find(ref);
    return tween ? tween->id : std::string();
}

void TweenPlay(TweenRef ref) {
    TweenData* tween = FindControllable(ref, "Play");
    // A finished tween is not revived here; Restart does that. One already playing needs no second
    // wake-up of the engine.
    if (!tween || tween->complete || tween->playing) return;
    tween->playing = true;
    tween->world->GetEngine().KeepAnimating();
}

void TweenPause(TweenRef ref) {
    // Only the flag changes, so a later Play goes on from the same position.
    if (TweenData* tween = FindControllable(ref, "Pause")) tween->playing = false;
}

void TweenRestart(TweenRef ref, bool includeDelay) {
    if (TweenData* tween = FindControllable(ref, "Restart")) tween->world->Restart(*tween, includeDelay);
}

void TweenComplete(TweenRef ref) {
    if (TweenData* tween = FindControllable(ref, "Complete")) tween->world->Complete(*tween);
}

void TweenKill(TweenRef ref, bool complete) {
    if (TweenData* tween = FindControllable(ref, "Kill")) tween->world->Kill(*tween, complete);
}

}  // namespace detail

// ---- Sequence ----------------------------------------------------------------------------------------------------

namespace {

using detail::SequenceItem;
using detail::TweenData;

// The sequence, if it can still take items.
TweenData* OpenSequence(detail::TweenRef ref, const char* what) {
    // A sequence that is gone is ignored quietly, like other calls on dead handles, while the
    // misuses below are logged as errors.
    TweenData* sequence = detail::TweenPool::Instance().Resolve(ref);
    if (!sequence) return nullptr;
    if (!sequence->isSequence) {
        Log::Error(std::string("Sequence::") + what + ": not a sequence");
        return nullptr;
    }
    // Refusing nested sequences also rules out cycles: once A is inside B, adding B to A fails
    // because A is no longer open.
    if (sequence->started || sequence->nested) {
        Log::Error(std::string("Sequence::") + what + ": the sequence has started or is nested; build it first");
        return nullptr;
    }
    return sequence;
}

// The tween, if it can join `sequence`.
TweenData* JoiningTween(TweenData& sequence, const Tween& handle, const char* what) {
    TweenData* tween = detail::TweenPool::Instance().Resolve(handle.Ref());
    const char* refusal = nullptr;
    // The null test has to come first, since the later ones read through the pointer. The first
    // reason that applies is the one logged.
    if (!tween)
        refusal = "the tween is gone";
    else if (tween == &sequence)
        refusal = "a sequence cannot hold itself";
    else if (tween->nested)
        refusal = "the tween is already in a sequence";
    else if (tween->started || tween->rendered)
        refusal = "the tween has started";
    else if (tween->world != sequence.world)
        refusal = "the tween belongs to another engine";
    if (refusal) {
        Log::Error(std::string("Sequence::") + what + ": " + refusal);
        return nullptr;
    }
    return tween;
}

void Place(TweenData& sequence, TweenData& tween, double at) {
    // The item keeps a plain pointer to the tween. Items are stored in the order they are added,
    // which need not be the order of their times.
    sequence.items.push_back({at, &tween, {}});
    sequence.lastInsertAt = at;
    // The timeline grows only when the tween ends past it: in a 2 s sequence, a 1 s tween placed
    // at 0.5 leaves it at 2, and one placed at 1.5 makes it 2.5.
    sequence.duration = std::max(sequence.duration, at + tween.FullDuration());
}

void Shift(TweenData& sequence, double by) {
    // Items, length and join point move together; leaving lastInsertAt behind would make the next
    // Join miss the tween it is meant to accompany.
    for (SequenceItem& item : sequence.items) item.at += by;
    sequence.duration += by;
    sequence.lastInsertAt += by;
}

double NonNegative(float seconds) { return std::isfinite(seconds) ? std::max(0.0, static_cast<double>(seconds)) : 0.0; }

}  // namespace

Sequence Sequence::Append(const Tween& tween) const {
    if (TweenData* sequence = OpenSequence(ref_, "Append")) {
        if (TweenData* child = JoiningTween(*sequence, tween, "Append")) {
            // MakeNested comes before Place because it gives back the delay, which becomes a gap
            // in the timeline. A 1 s tween with a 0.5 s delay appended to a 2 s sequence sits at
            // 2.5, and the length becomes 3.5.
            const double delay = detail::MakeNested(*child);
            Place(*sequence, *child, sequence->duration + delay);
        }
    }
    return *this;
}

Sequence Sequence::Join(const Tween& tween) const {
    if (TweenData* sequence = OpenSequence(ref_, "Join")) {
        if (TweenData* child = JoiningTween(*sequence, tween, "Join")) {
            const double delay = detail::MakeNested(*child);
            // lastInsertAt already includes the earlier tween's delay. If that one sits at 0.5, a
            // tween joined with a 0.2 s delay goes to 0.7.
            Place(*sequence, *child, sequence->lastInsertAt + delay);
        }
    }
    return *this;
}

Sequence Sequence::Insert(float seconds, const Tween& tween) const {
    if (TweenData* sequence = OpenSequence(ref_, "Insert")) {
        if (TweenData* child = JoiningTween(*sequence, tween, "Insert")) {
            const double delay = detail::MakeNested(*child);
            Place(*sequence, *child, NonNegative(seconds) + delay);
        }
    }
    return *this;
}

Sequence Sequence::Prepend(const Tween& tween) const {
    if (TweenData* sequence = OpenSequence(ref_, "Prepend")) {
        if (TweenData* child = JoiningTween(*sequence, tween, "Prepend")) {
            const double delay = detail::MakeNested(*child);
            // The others are shifted before the new item goes in, or it would be moved as well.
            // With a 0.5 s delay and a 1 s length, they move by 1.5 and the child sits at 0.5.
            // Shift has also lengthened the timeline, so Place is not needed.
            Shift(*sequence, delay + child->FullDuration());
            sequence->items.insert(sequence->items.begin(), SequenceItem{delay, child, {}});
            sequence->lastInsertAt = delay;
        }
    }
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (TweenData* sequence = OpenSequence(ref_, "AppendInterval")) {
        // The join point is the start of the interval, not its end: after a 1 s interval on a 2 s
        // sequence, Join places at 2 while Append places at 3.
        sequence->lastInsertAt = sequence->duration;
        sequence->duration += NonNegative(seconds);
    }
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
    if (TweenData* sequence = OpenSequence(ref_, "PrependInterval")) Shift(*sequence, NonNegative(seconds));
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) const {
    if (TweenData* sequence = OpenSequence(ref_, "AppendCallback")) {
        sequence->lastInsertAt = sequence->duration;
        // A null tween marks the item as a callback. It takes no time, so the next Append lands at
        // the same moment.
        sequence->items.push_back({sequence->duration, nullptr, std::move(callback)});
    }
    return *this;
}

Sequence Sequence::InsertCallback(float seconds, std::function<void()> callback) const {
    if (TweenData* sequence = OpenSequence(ref_, "InsertCallback")) {
        const double at = NonNegative(seconds);
        sequence->lastInsertAt = at;
        sequence->items.push_back({at, nullptr, std::move(callback)});
        // A callback past the end stretches the timeline so that it can be reached: at 3 in a 2 s
        // sequence, the length becomes 3.
        sequence->duration = std::max(sequence->duration, at);
    }
    return *this;
}

Sequence Sequence::PrependCallback(std::function<void()> callback) const {
    if (TweenData* sequence = OpenSequence(ref_, "PrependCallback")) {
        sequence->lastInsertAt = 0.0;
        // Nothing is shifted, because a callback has no length; it goes to the front of the list,
        // ahead of other items at time 0.
        sequence->items.insert(sequence->items.begin(), SequenceItem{0.0, nullptr, std::move(callback)});
    }
    return *this;
}

}  // namespace engine
