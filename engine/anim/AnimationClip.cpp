/*
 * Evaluates clip data without touching any node: it maps property names to values and back,
 * samples a track at a time, and lists the events that fall in a span of time. A sample writes as
 * many numbers as ValueCount gives for the track's property, so the caller's buffer must hold that
 * many, four at most. Sampling relies on keys sorted by time. The event list points into the clip,
 * so it is valid only while the clip lives and its events stay unchanged.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Both lookups walk this one table, so a name read from a clip file and a name given back cannot
// drift apart. A new property needs an entry here and a larger array size.
constexpr std::array<std::pair<std::string_view, AnimatedProperty>, 12> kNames{{
    {"anchoredPosition", AnimatedProperty::AnchoredPosition},
    {"anchoredPosition.x", AnimatedProperty::AnchoredPositionX},
    {"anchoredPosition.y", AnimatedProperty::AnchoredPositionY},
    {"scale", AnimatedProperty::Scale},
    {"scale.x", AnimatedProperty::ScaleX},
    {"scale.y", AnimatedProperty::ScaleY},
    {"rotation", AnimatedProperty::Rotation},
    {"sizeDelta", AnimatedProperty::SizeDelta},
    {"alpha", AnimatedProperty::Alpha},
    {"color", AnimatedProperty::Color},
    {"fillAmount", AnimatedProperty::FillAmount},
    {"active", AnimatedProperty::Active},
}};

}  // namespace

int ValueCount(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::AnchoredPosition:
        case AnimatedProperty::SizeDelta: return 2;
        case AnimatedProperty::Scale: return 3;
        case AnimatedProperty::Color: return 4;
        default: return 1;
    }
}

std::string_view PropertyName(AnimatedProperty property) {
    for (const auto& [name, value] : kNames)
        if (value == property) return name;
    // Reached only for a value outside the table.
    return "scale";
}

std::optional<AnimatedProperty> PropertyFromName(std::string_view name) {
    for (const auto& [text, value] : kNames)
        if (text == name) return value;
    return std::nullopt;
}

void AnimationTrack::Sample(float time, float* out) const {
    if (keys.empty()) return;
    const int count = ValueCount(property);
    // The first key after `time`; the value lies between it and the one before.
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe* a = nullptr;
    const Keyframe* b = nullptr;
    if (after == keys.begin()) {
        a = b = &keys.front();
    } else if (after == keys.end()) {
        a = b = &keys.back();
    } else {
        a = &*(after - 1);
        b = &*after;
    }
    // Equal pointers mean the time is before the first key or at or after the last, where the
    // value is held. An active flag takes the earlier key unmixed.
    if (property == AnimatedProperty::Active || a == b) {
        std::copy_n(a->value.begin(), count, out);
        return;
    }
    // Keys (0, 1) and (0.5, 1.1) at time 0.25 give t = 0.5 and the value 1.05.
    const float span = b->time - a->time;
    const float t = span > 0.0f ? (time - a->time) / span : 1.0f;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        out[i] = a->value[i] + (b->value[i] - a->value[i]) * t;
}

std::vector<const AnimationEvent*> AnimationClip::EventsBetween(float from, float to, bool loop) const {
    std::vector<const AnimationEvent*> due;
    // Written as a negation so that a NaN bound also yields no events.
    if (events.empty() || !(to > from)) return due;
    if (!loop || length <= 0.0f) {
        for (const AnimationEvent& event : events) {
            if (event.time >= from && event.time < to) due.push_back(&event);
        }
        return due;
    }
    // Loop by loop from the one `from` lies in; a long frame over several loops fires each loop's events.
    constexpr int kMaxLoops = 64;
    // Rounds down for negative times too: with length 1, -0.25 lies in loop -1, which starts at
    // -1.
    const float firstLoop = std::floor(from / length);
    // With length 1 and an event at 0.25, the span 0.9 to 2.3 gives 1.25 and 2.25. Loops beyond
    // the limit are dropped, which bounds the work of one huge step.
    for (int n = 0; n < kMaxLoops; ++n) {
        const float start = (firstLoop + static_cast<float>(n)) * length;
        if (start >= to) break;
        for (const AnimationEvent& event : events) {
            const float at = start + event.time;
            if (event.time < length && at >= from && at < to) due.push_back(&event);
        }
    }
    return due;
}

}  // namespace engine
