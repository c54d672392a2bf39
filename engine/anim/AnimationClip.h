#pragma once
// Animation clips: a length and tracks of keyframes, each track animating one property of a node found by its
// path below the animator's node ("" is that node itself). Values between keys are interpolated linearly;
// before the first key a track holds the first value, after the last key the last one. The active flag steps
// (it takes the value of the last key at or before the time). Clips are plain, immutable once shared.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a track animates. Alpha goes to the node's CanvasGroup when it has one, else to its Graphic's colour.
enum class AnimatedProperty : int {
    AnchoredPosition = 0,  // x, y
    AnchoredPositionX = 1,
    AnchoredPositionY = 2,
    Scale = 3,  // x, y, z
    ScaleX = 4,
    ScaleY = 5,
    Rotation = 6,   // degrees about z
    SizeDelta = 7,  // width, height
    Alpha = 8,
    Color = 9,        // r, g, b, a of the Graphic
    FillAmount = 10,  // of the Image
    Active = 11,      // the node's own active flag: on at 0.5 and above
};

// How many numbers a value of `property` has (1 to 4).
int ValueCount(AnimatedProperty property);
// "anchoredPosition.x" ↔ AnimatedProperty::AnchoredPositionX, for clip files.
std::string_view PropertyName(AnimatedProperty property);
std::optional<AnimatedProperty> PropertyFromName(std::string_view name);

struct Keyframe {
    float time = 0.0f;             // seconds from the clip's start
    std::array<float, 4> value{};  // ValueCount(property) of them are used
};

struct AnimationTrack {
    std::string path;  // below the animator's node; "" for the node itself
    AnimatedProperty property = AnimatedProperty::Scale;
    std::vector<Keyframe> keys;  // sorted by time

    // The track's value at `time` into `out` (ValueCount numbers); nothing when it has no keys.
    void Sample(float time, float* out) const;
};

// A clip event: when the clip's time passes `time`, the animator calls `function` on every component of its own
// node that receives animation events (on each loop again for a looping state).
struct AnimationEvent {
    float time = 0.0f;  // seconds from the clip's start
    std::string function;
};

// What a component implements to be told of its node's clip events.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // `function` is the event's name; one that the component does not know is ignored.
    virtual void OnAnimationEvent(std::string_view function) = 0;
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // sorted by time

    // The events due while the clip's own time goes from `from` to `to` (from ≤ time < to), in the order they come;
    // a looping clip wraps at its length, so an event comes once per loop.
    std::vector<const AnimationEvent*> EventsBetween(float from, float to, bool loop) const;
};

}  // namespace engine
