/*
 * Maps a time fraction to eased progress and converts between curves and their names. Evaluate
 * passes through EvaluatePrecise, which settles the ends itself and hands Curve only times
 * strictly between 0 and 1. Both name lookups scan the same table.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Four parabolas of equal steepness, each shifted so that neighbours meet at height 1. With d =
// 2.75, n equals d * d, so the first reaches 1 at t = 1 / d; the second bottoms out at 0.75 and is
// back at 1 at t = 2 / d, where 0.25 + 0.75 = 1.
double OutBounce(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// The phase shift that makes the sine start at 0 for amplitude a and period p.
double ElasticShift(double& a, double p) {
    // asin(1 / a) has no real value below 1. `a` is a reference so that the caller scales its sine
    // by the raised amplitude too; p / 4 is what the general formula gives for a = 1.
    if (a < 1) {
        a = 1;
        return p / 4;
    }
    return p / kTwoPi * std::asin(1 / a);
}

double Curve(Ease ease, double t, EaseParams params) {
    // Zero or a negative value selects the default, so a back curve without overshoot cannot be
    // requested this way.
    const double s = params.overshootOrAmplitude > 0 ? params.overshootOrAmplitude : kBackOvershoot;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2);
        // The in-out power curves join two half-height pieces at 0.5: here t = 0.25 gives 0.125
        // and t = 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3);
        case Ease::InOutCubic: return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
        case Ease::InQuart: return std::pow(t, 4);
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4);
        case Ease::InOutQuart: return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
        case Ease::InQuint: return std::pow(t, 5);
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5);
        case Ease::InOutQuint: return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
        // Near t = 0 this tends to 2^-10, about 0.001, not 0; the exact ends come from
        // EvaluatePrecise.
        case Ease::InExpo: return std::pow(2, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2, -10 * t);
        case Ease::InOutExpo: return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: {
            double a = params.overshootOrAmplitude > 0 ? params.overshootOrAmplitude : 1.0;
            const double p = params.period > 0 ? params.period : (ease == Ease::InOutElastic ? 0.45 : 0.3);
            const double shift = ElasticShift(a, p);
            if (ease == Ease::InElastic) {
                // Time is counted back from the end: at u = 0 the shifted sine is -1 / a, so the
                // result is exactly the end value 1.
                const double u = t - 1;
                return -(a * std::pow(2, 10 * u) * std::sin((u - shift) * kTwoPi / p));
            }
            if (ease == Ease::OutElastic) return a * std::pow(2, -10 * t) * std::sin((t - shift) * kTwoPi / p) + 1;
            // u runs from -1 to 1. At u = 0 the sine is -1 / a, so both halves give 0.5 and join
            // without a jump.
            const double u = 2 * t - 1;
            if (u < 0) return -0.5 * a * std::pow(2, 10 * u) * std::sin((u - shift) * kTwoPi / p);
            return a * std::pow(2, -10 * u) * std::sin((u - shift) * kTwoPi / p) * 0.5 + 1;
        }
        // Negative while t < s / (s + 1), which is the pull back: with s = 1, t = 0.25 gives
        // 0.0625 * (0.5 - 1) = -0.03125.
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            const double u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // The halves meet at 0.5 whatever s2 is, because it cancels out at u = 1 and at v =
            // -1.
            const double s2 = s * 1.525;
            const double u = 2 * t;
            if (u < 1) return 0.5 * (u * u * ((s2 + 1) * u - s2));
            const double v = u - 2;
            return 0.5 * (v * v * ((s2 + 1) * v + s2) + 2);
        }
        // The in curve is the out curve turned around in both time and value.
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by an Ease value that has no case above, which then moves linearly.
    return t;
}

// The size must match the number of entries: a larger one would leave default pairs with empty
// names at the end.
constexpr std::array<std::pair<std::string_view, Ease>, 31> kNames{{
    {"Linear", Ease::Linear},
    {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},
    {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},
    {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},
    {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},
    {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic},
    {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},
    {"InBounce", Ease::InBounce},
    {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
}};

}  // namespace

float Evaluate(Ease ease, float t, EaseParams params) {
    return static_cast<float>(detail::EvaluatePrecise(ease, t, params));
}

// NaN fails the first comparison and gives 0, like a negative time. The circular curves depend on
// this range check, as their square roots need t within 0 to 1.
double detail::EvaluatePrecise(Ease ease, double t, EaseParams params) {
    // The ends are exact, so a finished tween lands on its end value to the last bit.
    if (!(t > 0.0)) return 0.0;
    if (t >= 1.0) return 1.0;
    return Curve(ease, t, params);
}

std::string_view EaseName(Ease ease) {
    for (const auto& [name, value] : kNames)
        if (value == ease) return name;
    // A value not in the table gets the name of the curve it behaves as in Curve.
    return "Linear";
}

// The match is exact, including case: "linear" gives nullopt, which the caller can tell apart from
// a real Linear.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& [text, value] : kNames)
        if (text == name) return value;
    return std::nullopt;
}

}  // namespace engine
