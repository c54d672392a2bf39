#pragma once
// Tweens and sequences: values that move over time, run by the engine in its Tweens frame phase.
//
//   engine::DOScale(banner, 1.0f, 0.5f).SetEase(engine::Ease::OutBack).SetId("Combo3");
//   engine::DOAnchorPos(brick, target, 2000.0f).SetSpeedBased().SetEase(engine::Ease::Linear).OnComplete(done);
//   engine::Tweens::KillById("Combo3");
//
// A Tween (or Sequence) is a weak handle passed by value: every call on a tween that is gone does nothing, and
// the queries answer false or 0. Setters return the handle so that they chain.
//
// Timing. A tween made before or during the Tweens phase of a frame (in input handlers, Update, routines, timers,
// tween callbacks) starts in that phase with no time elapsed: its start value is taken and applied then (after
// any delay), and a zero-length tween completes there. One made later in the frame, or between frames, first
// moves in the next frame. So a tween's elapsed time is the clock's travel since it was made, on game time
// (frozen by time scale 0) or, with SetUpdate(true), on real time; times its own time scale (and its sequence's).
//
// Ending. A tween that finishes calls OnComplete and is killed (OnKill) unless SetAutoKill(false) keeps it for
// a Restart. A tween whose target (node or component, SetTarget, or what it animates) is destroyed stops where
// it is and calls nothing; so does a sequence when anything nested in it loses its target. Killing, completing
// or making tweens from inside any callback is safe.
// Infinite loops (SetLoops(-1)) never complete: Complete() leaves them alone and Kill(true) just kills them.
//
// Sequences (CreateSequence) place tweens and callbacks on a timeline; a tween put into a sequence belongs to it
// from then on: its delay moves its place on the timeline, infinite loops count as one, its id and target are
// not looked at by KillById/KillByTarget, and it is controlled through the sequence. Sequence callbacks fire
// when the timeline passes them, in either direction (yoyo loops play the timeline backwards).

#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace engine {

class Node;
class Component;

enum class LoopType : int {
    Restart = 0,      // every loop plays from the start
    Yoyo = 1,         // odd loops play backwards
    Incremental = 2,  // every loop continues from where the last one ended
};

namespace detail {
struct TweenRef {
    std::uint32_t index = 0;
    std::uint64_t serial = 0;  // 0: the empty handle
    friend bool operator==(TweenRef, TweenRef) = default;
};
enum class TweenCallback : int { Start, Update, StepComplete, Complete, Kill };
void TweenSetId(TweenRef ref, std::string id);
void TweenSetTarget(TweenRef ref, const Node* node);
void TweenSetTarget(TweenRef ref, const Component* component);
void TweenSetEase(TweenRef ref, Ease ease, EaseParams params);
void TweenSetLoops(TweenRef ref, int loops, LoopType type);
void TweenSetDelay(TweenRef ref, float seconds);
void TweenSetSpeedBased(TweenRef ref, bool speedBased);
void TweenSetRelative(TweenRef ref, bool relative);
void TweenSetUpdate(TweenRef ref, bool ignoreTimeScale);
void TweenSetTimeScale(TweenRef ref, float scale);
void TweenSetAutoKill(TweenRef ref, bool autoKill);
void TweenSetCallback(TweenRef ref, TweenCallback which, std::function<void()> callback);
}  // namespace detail

// What Tween and Sequence share: state, control, and the chainable settings (returning Self).
template <typename Self>
class BasicTween {
public:
    // ---- State ----
    // Exists and has not been killed (a finished tween kept by SetAutoKill(false) is still active).
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    // Active, not paused and not finished (true during a delay).
    bool IsPlaying() const;
    // Ran to its end (only ever seen on tweens kept by SetAutoKill(false), or inside OnComplete).
    bool IsComplete() const;
    // Seconds of one loop (for a speed-based tween: known once it has started), or of every loop.
    float Duration(bool includeLoops = false) const;
    // Seconds played, delay excluded: in the current loop, or in total.
    float Elapsed(bool includeLoops = false) const;
    int CompletedLoops() const;
    std::string Id() const;
    detail::TweenRef Ref() const { return ref_; }
    friend bool operator==(const BasicTween& a, const BasicTween& b) { return a.ref_ == b.ref_; }

    // ---- Control (each does nothing on a tween that is gone or belongs to a sequence) ----
    void Play() const;
    void Pause() const;
    // Back to the start (the start value applied now), playing; with includeDelay the delay runs again.
    void Restart(bool includeDelay = true) const;
    // Jumps to the end (nested tweens and sequence callbacks are skipped), then OnComplete, then the kill.
    void Complete() const;
    // Stops it where it is (or, with complete, after Complete()), then OnKill.
    void Kill(bool complete = false) const;

    // ---- Settings (chainable) ----
    // The name KillById and the other *ById calls look for; several tweens may share one.
    Self SetId(std::string id) const {
        detail::TweenSetId(ref_, std::move(id));
        return Self(ref_);
    }
    // What KillByTarget matches; the tween also stops, silently, once it is destroyed.
    Self SetTarget(const Node* node) const {
        detail::TweenSetTarget(ref_, node);
        return Self(ref_);
    }
    Self SetTarget(const Component* component) const {
        detail::TweenSetTarget(ref_, component);
        return Self(ref_);
    }
    Self SetEase(Ease ease) const {
        detail::TweenSetEase(ref_, ease, EaseParams{});
        return Self(ref_);
    }
    // With the Back overshoot or the Elastic amplitude (and period).
    Self SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f) const {
        detail::TweenSetEase(ref_, ease, EaseParams{overshootOrAmplitude, period});
        return Self(ref_);
    }
    // loops: how many times it plays (-1: forever; 0 counts as 1).
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
        detail::TweenSetLoops(ref_, loops, type);
        return Self(ref_);
    }
    // Seconds before it starts (and before its start value is taken). Ignored once it has started.
    Self SetDelay(float seconds) const {
        detail::TweenSetDelay(ref_, seconds);
        return Self(ref_);
    }
    // true: real time, unaffected by the engine's time scale. false (the default): game time.
    Self SetUpdate(bool ignoreTimeScale) const {
        detail::TweenSetUpdate(ref_, ignoreTimeScale);
        return Self(ref_);
    }
    // Its own speed factor (1 by default; 0 holds it). A sequence's applies to everything in it.
    Self SetTimeScale(float scale) const {
        detail::TweenSetTimeScale(ref_, scale);
        return Self(ref_);
    }
    // false: at its end it stays, complete, until killed or restarted.
    Self SetAutoKill(bool autoKill) const {
        detail::TweenSetAutoKill(ref_, autoKill);
        return Self(ref_);
    }

    // ---- Callbacks (one of each; setting again replaces it) ----
    // Once, when it first starts moving (after its delay).
    Self OnStart(std::function<void()> callback) const { return On(detail::TweenCallback::Start, std::move(callback)); }
    // After every frame that moved it.
    Self OnUpdate(std::function<void()> callback) const {
        return On(detail::TweenCallback::Update, std::move(callback));
    }
    // At the end of each loop.
    Self OnStepComplete(std::function<void()> callback) const {
        return On(detail::TweenCallback::StepComplete, std::move(callback));
    }
    Self OnComplete(std::function<void()> callback) const {
        return On(detail::TweenCallback::Complete, std::move(callback));
    }
    // When it is killed: after completing, or by Kill/KillById/KillByTarget; not when its target was destroyed.
    Self OnKill(std::function<void()> callback) const { return On(detail::TweenCallback::Kill, std::move(callback)); }

protected:
    BasicTween() = default;
    explicit BasicTween(detail::TweenRef ref) : ref_(ref) {}

    Self On(detail::TweenCallback which, std::function<void()> callback) const {
        detail::TweenSetCallback(ref_, which, std::move(callback));
        return Self(ref_);
    }

    detail::TweenRef ref_;
};

class Tween : public BasicTween<Tween> {
public:
    Tween() = default;
    explicit Tween(detail::TweenRef ref) : BasicTween(ref) {}

    // The `duration` given when it was made is a speed instead: units per second; the duration is the distance
    // to travel divided by it, computed when the tween starts (or when it is put into a sequence).
    Tween SetSpeedBased(bool speedBased = true) const {
        detail::TweenSetSpeedBased(ref_, speedBased);
        return *this;
    }
    // The end value given is an offset from the start value.
    Tween SetRelative(bool relative = true) const {
        detail::TweenSetRelative(ref_, relative);
        return *this;
    }
};

class Sequence : public BasicTween<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(detail::TweenRef ref) : BasicTween(ref) {}
    // The same sequence, seen as a tween (to nest it in another sequence).
    operator Tween() const { return Tween(ref_); }

    // Each of these is refused (error log) once the sequence has started, and for a tween that has started,
    // is already in a sequence, or is this sequence.
    // Puts `tween` at the end of the timeline.
    Sequence Append(const Tween& tween) const;
    // Puts `tween` at the same place as the last one appended, joined or inserted.
    Sequence Join(const Tween& tween) const;
    // Puts `tween` at `seconds` from the start (the timeline grows to hold it).
    Sequence Insert(float seconds, const Tween& tween) const;
    // Puts `tween` at the start and moves everything else later by its length.
    Sequence Prepend(const Tween& tween) const;
    Sequence AppendInterval(float seconds) const;
    // Moves everything later by `seconds`.
    Sequence PrependInterval(float seconds) const;
    Sequence AppendCallback(std::function<void()> callback) const;
    Sequence InsertCallback(float seconds, std::function<void()> callback) const;
    Sequence PrependCallback(std::function<void()> callback) const;
};

// ---- Template members ------------------------------------------------------------------------------------------

namespace detail {
bool TweenIsActive(TweenRef ref);
bool TweenIsPlaying(TweenRef ref);
bool TweenIsComplete(TweenRef ref);
float TweenDuration(TweenRef ref, bool includeLoops);
float TweenElapsed(TweenRef ref, bool includeLoops);
int TweenCompletedLoops(TweenRef ref);
std::string TweenId(TweenRef ref);
void TweenPlay(TweenRef ref);
void TweenPause(TweenRef ref);
void TweenRestart(TweenRef ref, bool includeDelay);
void TweenComplete(TweenRef ref);
void TweenKill(TweenRef ref, bool complete);
}  // namespace detail

template <typename Self>
bool BasicTween<Self>::IsActive() const {
    return detail::TweenIsActive(ref_);
}
template <typename Self>
bool BasicTween<Self>::IsPlaying() const {
    return detail::TweenIsPlaying(ref_);
}
template <typename Self>
bool BasicTween<Self>::IsComplete() const {
    return detail::TweenIsComplete(ref_);
}
template <typename Self>
float BasicTween<Self>::Duration(bool includeLoops) const {
    return detail::TweenDuration(ref_, includeLoops);
}
template <typename Self>
float BasicTween<Self>::Elapsed(bool includeLoops) const {
    return detail::TweenElapsed(ref_, includeLoops);
}
template <typename Self>
int BasicTween<Self>::CompletedLoops() const {
    return detail::TweenCompletedLoops(ref_);
}
template <typename Self>
std::string BasicTween<Self>::Id() const {
    return detail::TweenId(ref_);
}
template <typename Self>
void BasicTween<Self>::Play() const {
    detail::TweenPlay(ref_);
}
template <typename Self>
void BasicTween<Self>::Pause() const {
    detail::TweenPause(ref_);
}
template <typename Self>
void BasicTween<Self>::Restart(bool includeDelay) const {
    detail::TweenRestart(ref_, includeDelay);
}
template <typename Self>
void BasicTween<Self>::Complete() const {
    detail::TweenComplete(ref_);
}
template <typename Self>
void BasicTween<Self>::Kill(bool complete) const {
    detail::TweenKill(ref_, complete);
}

}  // namespace engine
