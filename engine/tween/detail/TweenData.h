#pragma once
// The state of one tween or sequence, and the process-wide table of them that tween handles resolve through.
// Objects are pooled: a slot's TweenData is reused (with a new serial) after its tween is gone, so running
// tweens allocate nothing per frame.

#include "engine/core/Handle.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
class Component;
}  // namespace engine

namespace engine::detail {

class TweenWorld;

// Reads the animated value into out[0..dims) or writes it; false when what it animates is gone.
using TweenReader = std::function<bool(double* out)>;
using TweenWriter = std::function<bool(const double* in)>;

struct TweenData;

// A place on a sequence's timeline: a nested tween, or a callback.
struct SequenceItem {
    double at = 0.0;
    TweenData* tween = nullptr;  // owned by the sequence; freed with it
    std::function<void()> callback;
};

struct TweenData {
    // ---- Slot ----
    std::uint32_t index = 0;
    std::uint64_t serial = 0;  // what handles must match; 0 once the tween is dead
    bool inUse = false;        // the slot holds a tween (dead ones too, until released)
    TweenWorld* world = nullptr;
    bool isSequence = false;

    // ---- Identity and lifetime ----
    std::string id;
    Handle<Node> targetNode;
    Handle<Component> targetComponent;

    // ---- Settings ----
    double duration = 0.0;  // one loop; the speed until startup when speedBased
    int loops = 1;          // -1: forever
    LoopType loopType = LoopType::Restart;
    double delay = 0.0;
    float timeScale = 1.0f;
    bool unscaled = false;
    bool autoKill = true;
    bool speedBased = false;
    bool relative = false;
    Ease ease = Ease::OutQuad;
    EaseParams easeParams;

    // ---- Play state ----
    bool playing = true;
    bool complete = false;
    bool started = false;        // start values taken, OnStart called
    bool rendered = false;       // applied at least once (sequences: `timeline` is meaningful)
    bool nested = false;         // belongs to a sequence
    bool completeFired = false;  // nested: OnComplete sent for the current pass
    double delayElapsed = 0.0;
    bool delayDone = true;
    double fullPos = 0.0;          // seconds played over all loops, delay excluded
    int loop = 0;                  // the loop fullPos lies in
    double position = 0.0;         // seconds into that loop
    double timeline = 0.0;         // sequences: the timeline position last applied
    std::uint64_t firstFrame = 0;  // the first frame that may move it
    bool zeroFirstDelta = false;   // that frame moves it by no time
    std::uint32_t epoch = 0;       // bumped by jumps (restart, complete, kill) to cut a running update short

    // ---- Value ----
    int dims = 0;
    std::array<double, 4> from{};
    std::array<double, 4> to{};  // the offset from `from` until startup when relative
    std::array<double, 4> change{};
    bool hasFrom = false;  // value tweens know their start; the rest read it at startup
    TweenReader read;
    TweenWriter write;

    // ---- Callbacks ----
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;
    std::function<void()> onKill;

    // ---- Sequence ----
    std::vector<SequenceItem> items;
    double lastInsertAt = 0.0;

    bool IsDead() const { return serial == 0; }
    // Seconds over every loop (infinite loops: infinity); 0 for a tween without length.
    double FullDuration() const;
};

// The process-wide table behind tween handles: slots are reused with fresh serials, so a stale handle never
// resolves, even to a tween of a later engine.
class TweenPool {
public:
    static TweenPool& Instance();
    // A fresh tween in a free slot (reset to the defaults, owned by `world`).
    TweenData& Acquire(TweenWorld& world);
    // Frees the slot of a dead tween (and of the tweens nested in it).
    void Release(TweenData& tween);
    // The live tween `ref` names, or nullptr.
    TweenData* Resolve(TweenRef ref) const;
    static TweenRef RefOf(const TweenData& tween) { return {tween.index, tween.serial}; }

private:
    std::vector<std::unique_ptr<TweenData>> slots_;
    std::vector<std::uint32_t> free_;
    std::uint64_t nextSerial_ = 0;
};

}  // namespace engine::detail
