/*
 * Moves an engine's top-level tweens once a frame and frees them when no running code can still
 * hold them. A tween goes from Create through passes of Pump, which hands it to AdvanceTween, to
 * Kill or StopSilently, which zero its serial and queue it on dead_. Enter and Leave bracket work
 * that may run callbacks, busy_ counts the open brackets, and the outermost Leave calls Flush.
 * Outside the destructor, only Flush releases tweens and shrinks active_, so index loops over
 * active_ stay valid while callbacks append to it.
 */
#include "engine/tween/detail/TweenWorld.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/detail/TweenRunner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace engine::detail {

TweenWorld::TweenWorld(Engine& engine) : engine_(engine) {}

TweenWorld::~TweenWorld() {
    // The engine is going: nothing is called back, and every handle reads empty from here on.
    ++busy_;
    // Every serial is zeroed before the first release, because releasing can run the destructors
    // of callback captures.
    for (TweenData* tween : active_) tween->serial = 0;
    auto& pool = TweenPool::Instance();
    for (TweenData* tween : active_)
        if (!tween->nested && tween->world == this) pool.Release(*tween);
    // A tween killed but not yet flushed is in active_ as well, so its world is checked again
    // before release.
    for (TweenData* tween : dead_)
        if (tween->world == this) pool.Release(*tween);
}

TweenWorld* TweenWorld::Current(bool create) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    return create ? &engine->Service<TweenWorld>() : engine->FindService<TweenWorld>();
}

TweenData& TweenWorld::Create(bool sequence) {
    TweenData& tween = TweenPool::Instance().Acquire(*this);
    tween.isSequence = sequence;
    tween.ease = sequence ? Ease::Linear : defaultEase_;
    ScheduleStart(tween);
    active_.push_back(&tween);
    engine_.KeepAnimating();
    return tween;
}

// A tween made in frame 7 before or during the Tweens pass gets firstFrame 7 and a first step of
// zero; made after the pass, it gets firstFrame 8 and moves by that frame's full delta. The
// updating_ test is needed because Pump records the frame before its loop.
void TweenWorld::ScheduleStart(TweenData& tween) const {
    const std::uint64_t frame = engine_.FrameCount();
    const bool passToCome =
        engine_.InFrame() && engine_.Phase() <= FramePhase::Tweens && (updating_ || lastUpdatedFrame_ != frame);
    tween.firstFrame = passToCome ? frame : frame + 1;
    tween.zeroFirstDelta = passToCome;
}

namespace {

// A tween of something not shown (its node or the component's node inactive: a button's pulse on a closed
// dialog) asks for no frames of its own: it moves on with whatever frames come (the host's idle wakes among them).
bool TargetHidden(const TweenData& tween) {
    const Node* node = tween.targetNode.Get();
    if (!node)
        if (const Component* component = tween.targetComponent.Get()) node = &component->GetNode();
    return node && !node->ActiveInHierarchy();
}

}  // namespace

void TweenWorld::Pump() {
    const std::uint64_t frame = engine_.FrameCount();
    lastUpdatedFrame_ = frame;
    const double gameDelta = engine_.DeltaTime();
    const double realDelta = engine_.UnscaledDeltaTime();
    const bool gameTimeMoves = engine_.TimeScale() > 0.0f;
    bool moving = false;
    Enter();
    updating_ = true;
    // Tweens made by callbacks during this pass join its end with no time elapsed, so their start values (and
    // zero-length tweens) show in this frame. A chain of zero-length tweens making each other is cut off after
    // a while and goes on in the next frame.
    const std::size_t limit = active_.size() + kMaxMadeDuringPass;
    // The size is read again on each turn so that appended tweens are reached; with 20 at the
    // start, the pass stops at 1020.
    for (std::size_t i = 0; i < active_.size() && i < limit; ++i) {
        TweenData* tween = active_[i];
        // Dead tweens and those taken into a sequence stay listed until Flush.
        if (tween->IsDead() || tween->nested) continue;
        if (tween->firstFrame > frame) {
            moving = true;
            continue;
        }
        if (!tween->playing || tween->complete) continue;
        double dt = (tween->unscaled ? realDelta : gameDelta) * tween->timeScale;
        if (tween->zeroFirstDelta) {
            dt = 0.0;
            // Cleared before advancing, so a callback that restarts this tween can set it again.
            tween->zeroFirstDelta = false;
        }
        AdvanceTween(*tween, dt);
        // Callbacks may have killed or paused the tween just now; the open bracket keeps its
        // memory readable.
        if (!tween->IsDead() && tween->playing && !tween->complete && tween->timeScale > 0.0f &&
            (tween->unscaled || gameTimeMoves) && !TargetHidden(*tween))
            moving = true;
    }
    if (active_.size() > limit) moving = true;
    updating_ = false;
    Leave();
    if (moving) engine_.KeepAnimating();
}

// JumpToEnd may itself kill the tween, so death is checked again before onKill runs. An infinite
// tween has no end to jump to and is just killed.
void TweenWorld::Kill(TweenData& tween, bool complete) {
    if (tween.IsDead() || tween.nested) return;
    Enter();
    if (complete && !tween.complete && !std::isinf(tween.FullDuration())) JumpToEnd(tween);
    if (!tween.IsDead()) {
        tween.serial = 0;
        ++tween.epoch;
        dead_.push_back(&tween);
        // Moved into a local, so the captures are destroyed at the end of this block, still inside
        // the bracket.
        std::function<void()> onKill = std::move(tween.onKill);
        Call(onKill);
    }
    Leave();
}

void TweenWorld::Complete(TweenData& tween) {
    if (tween.IsDead() || tween.nested || tween.complete || std::isinf(tween.FullDuration())) return;
    Enter();
    JumpToEnd(tween);
    Leave();
}

void TweenWorld::Restart(TweenData& tween, bool includeDelay) {
    if (tween.IsDead() || tween.nested) return;
    Enter();
    Rewind(tween);
    if (!tween.IsDead()) {
        tween.complete = false;
        tween.playing = true;
        if (includeDelay) {
            tween.delayElapsed = 0.0;
            tween.delayDone = tween.delay <= 0.0;
        }
        ScheduleStart(tween);
        engine_.KeepAnimating();
    }
    Leave();
}

void TweenWorld::StopSilently(TweenData& tween) {
    if (tween.IsDead()) return;
    Enter();
    tween.serial = 0;
    ++tween.epoch;
    dead_.push_back(&tween);
    Leave();
}

int TweenWorld::KillWhere(const std::function<bool(const TweenData&)>& match, bool complete) {
    return ForEach(match, [this, complete](TweenData& tween) { Kill(tween, complete); });
}

int TweenWorld::ForEach(const std::function<bool(const TweenData&)>& match,
                        const std::function<void(TweenData&)>& action) {
    int touched = 0;
    Enter();
    // The count is fixed first, so tweens made by the action are not visited.
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenData* tween = active_[i];
        if (tween->IsDead() || tween->nested || !match(*tween)) continue;
        action(*tween);
        ++touched;
    }
    Leave();
    return touched;
}

std::size_t TweenWorld::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(active_.begin(), active_.end(), [](const TweenData* t) { return !t->IsDead() && !t->nested; }));
}

void TweenWorld::Call(const std::function<void()>& callback) {
    if (!callback) return;
    Enter();
    // An exception that escaped would skip Leave, and with busy_ stuck above zero nothing would be
    // freed again.
    try {
        callback();
    } catch (const std::exception& error) {
        Log::Error(std::string("tween callback failed: ") + error.what());
    } catch (...) {
        Log::Error("tween callback failed with an unknown error");
    }
    Leave();
}

void TweenWorld::Leave() {
    if (--busy_ == 0) Flush();
}

void TweenWorld::Flush() {
    ++busy_;  // freeing destroys callback captures, whose destructors may kill more tweens
    const auto gone = [](const TweenData* t) { return t->IsDead() || t->nested; };
    while (!dead_.empty()) {
        // Pointers leave active_ before their tweens go back to the pool.
        std::erase_if(active_, gone);
        // After the swap dead_ is empty and can take tweens killed by the releases below; the loop
        // then goes round again.
        releasing_.swap(dead_);
        for (TweenData* tween : releasing_) TweenPool::Instance().Release(*tween);
        releasing_.clear();
    }
    // Tweens that joined a sequence never enter dead_, so this sweep is needed even when the loop
    // did not run.
    std::erase_if(active_, gone);
    --busy_;
}

}  // namespace engine::detail
