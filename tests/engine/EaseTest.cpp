// Easing curves against the textbook equations, at a few points each, and their names.
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using engine::Ease;

constexpr double kPi = std::numbers::pi;

struct Sample {
    Ease ease;
    float t;
    double expected;
};

// Values worked out by hand from the equations (Back s = 1.70158, Elastic a = 1, p = 0.3).
const Sample kSamples[] = {
    {Ease::Linear, 0.3f, 0.3},
    {Ease::InQuad, 0.25f, 0.0625},
    {Ease::OutQuad, 0.5f, 0.75},
    {Ease::InOutQuad, 0.25f, 0.125},
    {Ease::InOutQuad, 0.75f, 0.875},
    {Ease::InCubic, 0.5f, 0.125},
    {Ease::OutCubic, 0.5f, 0.875},
    {Ease::InOutCubic, 0.25f, 0.0625},
    {Ease::InSine, 0.5f, 1 - std::cos(kPi / 4)},
    {Ease::OutSine, 0.5f, std::sin(kPi / 4)},
    {Ease::InOutSine, 0.25f, (1 - std::cos(kPi / 4)) / 2},
    {Ease::InQuart, 0.5f, 0.0625},
    {Ease::OutQuint, 0.5f, 1 - 1.0 / 32},
    {Ease::InExpo, 0.5f, 1.0 / 32},
    {Ease::OutExpo, 0.5f, 1 - 1.0 / 32},
    {Ease::OutCirc, 0.5f, std::sqrt(0.75)},
    // Back: t²((s+1)t − s); the out curve overshoots past 1 on the way.
    {Ease::InBack, 0.5f, 0.25 * (2.70158 * 0.5 - 1.70158)},
    {Ease::OutBack, 0.5f, 1 + 2.70158 * -0.125 + 1.70158 * 0.25},
    {Ease::InOutBack, 0.25f, 0.5 * 0.25 * (3.5949095 * 0.5 - 2.5949095)},
    {Ease::OutBounce, 0.5f, 0.765625},
    {Ease::OutBounce, 0.9f, 7.5625 * std::pow(0.9 - 2.25 / 2.75, 2) + 0.9375},
    {Ease::InBounce, 0.5f, 1 - 0.765625},
    // 2^(−5) · sin((0.5 − 0.075) · 2π / 0.3) + 1, the sine being sin(5π/6) = 0.5.
    {Ease::OutElastic, 0.5f, 1 + 0.5 / 32},
    {Ease::InElastic, 0.5f, -0.5 / 32},
};

TEST(EaseTest, CurvesFollowTheirEquations) {
    for (const Sample& sample : kSamples) {
        EXPECT_NEAR(engine::Evaluate(sample.ease, sample.t), sample.expected, 1e-5)
            << engine::EaseName(sample.ease) << " at " << sample.t;
    }
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const auto ease = static_cast<Ease>(i);
        EXPECT_EQ(engine::Evaluate(ease, 0.0f), 0.0f) << engine::EaseName(ease);
        EXPECT_EQ(engine::Evaluate(ease, 1.0f), 1.0f) << engine::EaseName(ease);
        EXPECT_EQ(engine::Evaluate(ease, -0.5f), 0.0f) << engine::EaseName(ease) << " clamps below 0";
        EXPECT_EQ(engine::Evaluate(ease, 1.5f), 1.0f) << engine::EaseName(ease) << " clamps above 1";
        EXPECT_EQ(engine::EaseFromName(engine::EaseName(ease)), ease) << "name round trip of " << i;
    }
    EXPECT_FALSE(engine::EaseFromName("OutBak").has_value());
}

TEST(EaseTest, ParametersChangeOvershootAndSpring) {
    // A larger overshoot dips further below 0 early on the in-curve.
    const double s = 3.0;
    EXPECT_NEAR(engine::Evaluate(Ease::InBack, 0.5f, {static_cast<float>(s), 0.0f}), 0.25 * ((s + 1) * 0.5 - s), 1e-6);
    // Amplitude 2, period 0.4: shift = p / 2π · asin(1 / a).
    const double a = 2.0, p = 0.4, shift = p / (2 * kPi) * std::asin(1 / a);
    const double expected = a * std::pow(2, -10 * 0.3) * std::sin((0.3 - shift) * 2 * kPi / p) + 1;
    EXPECT_NEAR(engine::Evaluate(Ease::OutElastic, 0.3f, {2.0f, 0.4f}), expected, 1e-5);
}

}  // namespace
