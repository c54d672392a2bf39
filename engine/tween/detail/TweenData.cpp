/*
 * Computes a tween's whole length and manages the slots that tweens live in. A slot passes from
 * Acquire to Release and back through the free list, and the serial tells its successive tenants
 * apart.
 */
#include "engine/tween/detail/TweenData.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace engine::detail {

double TweenData::FullDuration() const {
    // Endless loops of no length count as 0, so such a tween finishes instead of running forever.
    if (loops < 0) return duration > 0.0 || speedBased ? std::numeric_limits<double>::infinity() : 0.0;
    if (speedBased) return 0.0;  // not known before it starts
    // Zero loops count as one; 3 loops of 0.5 s give 1.5.
    return std::max(duration, 0.0) * std::max(loops, 1);
}

TweenPool& TweenPool::Instance() {
    static TweenPool pool;
    return pool;
}

TweenData& TweenPool::Acquire(TweenWorld& world) {
    std::uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<TweenData>());
    }
    TweenData& tween = *slots_[index];
    tween.index = index;
    // The first serial is 1, which leaves 0 to mean dead.
    tween.serial = ++nextSerial_;
    tween.inUse = true;
    tween.world = &world;
    return tween;
}

void TweenPool::Release(TweenData& tween) {
    // Releasing twice would put the index on the free list twice, and two tweens would share the
    // slot.
    if (!tween.inUse) return;
    for (const SequenceItem& item : tween.items)
        if (item.tween) Release(*item.tween);
    // The callbacks' captures are destroyed last, once the slot is consistent again: their destructors may
    // touch tweens themselves.
    TweenData old = std::move(tween);
    const std::uint32_t index = old.index;
    tween = TweenData{};
    tween.index = index;
    free_.push_back(index);
}

TweenData* TweenPool::Resolve(TweenRef ref) const {
    if (ref.serial == 0 || ref.index >= slots_.size()) return nullptr;
    TweenData* tween = slots_[ref.index].get();
    // A ref with serial 7 no longer matches once the slot is reused under serial 12.
    return tween->serial == ref.serial ? tween : nullptr;
}

}  // namespace engine::detail
