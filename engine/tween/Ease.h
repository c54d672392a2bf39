#pragma once
// Easing curves: the usual easing equations, mapping a tween's progress t in 0..1 to how far along its value is
// (0 at the start, 1 at the end; Back and Elastic leave 0..1 on the way).
//
//   Back      overshoot s (1.70158 by default; InOutBack uses s × 1.525)
//   Elastic   amplitude a (1 by default; below 1 counts as 1) and period p (0.3, InOutElastic 0.45, by default)

#include <optional>
#include <string_view>

namespace engine {

enum class Ease : int {
    Linear = 0,
    InSine = 1,
    OutSine = 2,
    InOutSine = 3,
    InQuad = 4,
    OutQuad = 5,
    InOutQuad = 6,
    InCubic = 7,
    OutCubic = 8,
    InOutCubic = 9,
    InQuart = 10,
    OutQuart = 11,
    InOutQuart = 12,
    InQuint = 13,
    OutQuint = 14,
    InOutQuint = 15,
    InExpo = 16,
    OutExpo = 17,
    InOutExpo = 18,
    InCirc = 19,
    OutCirc = 20,
    InOutCirc = 21,
    InElastic = 22,
    OutElastic = 23,
    InOutElastic = 24,
    InBack = 25,
    OutBack = 26,
    InOutBack = 27,
    InBounce = 28,
    OutBounce = 29,
    InOutBounce = 30,
};

inline constexpr float kBackOvershoot = 1.70158f;

// The curve's parameters; 0 (or less) means the curve's default.
struct EaseParams {
    float overshootOrAmplitude = 0.0f;  // Back: overshoot; Elastic: amplitude
    float period = 0.0f;                // Elastic only
};

// The eased progress for t (clamped to 0..1). Every curve answers exactly 0 at t = 0 and 1 at t = 1.
float Evaluate(Ease ease, float t, EaseParams params = {});

namespace detail {
// Evaluate in double precision, for timelines.
double EvaluatePrecise(Ease ease, double t, EaseParams params);
}  // namespace detail

// "OutBack" ↔ Ease::OutBack, for templates and logs.
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
