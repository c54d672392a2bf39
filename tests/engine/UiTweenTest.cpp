// Tweens of canvas groups, graphics and images: what each writes, and what they target.
#include "engine/core/Engine.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Color;
using engine::Ease;

// A 64th of a second is exact in binary floating point, so 16 steps sum to exactly 0.25 and the
// checks at half time and at the end need no tolerance.
constexpr float kStep = 1.0f / 64.0f;

// The engine is declared first because the initialisers of the members below call into it in
// declaration order.
struct UiTweenTest : ::testing::Test {
    engine::Engine engine;
    engine::Node* node = engine.CreateNode("banner");
    engine::CanvasGroup* group = node->AddComponent<engine::CanvasGroup>();
    engine::Image* image = node->AddComponent<engine::Image>();

    void Run(double seconds) {
        // Rounding gives a whole number of steps, such as 0.25 / (1/64) = 16.
        for (long i = std::lround(seconds / kStep); i > 0; --i) engine.Step(kStep);
    }
};

TEST_F(UiTweenTest, EachTweenWritesItsOwnProperty) {
    group->SetAlpha(0.0f);
    image->SetColor({1.0f, 0.5f, 0.0f, 1.0f});
    image->SetFillAmount(1.0f);
    engine::DOFade(group, 1.0f, 0.5f).SetEase(Ease::Linear);
    engine::DOFade(image, 0.0f, 0.5f).SetEase(Ease::Linear);
    engine::DOFillAmount(image, 0.0f, 0.5f).SetEase(Ease::Linear);
    Run(0.25);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.5f);
    EXPECT_EQ(image->GetColor(), (Color{1.0f, 0.5f, 0.0f, 0.5f})) << "a fade leaves the colour itself alone";
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.5f);
    Run(0.25);
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_EQ(image->FillAmount(), 0.0f);

    // The fade above left alpha at 0, so this starts from (1, 0.5, 0, 0) and is at (0.5, 0.75,
    // 0.5, 0.5) half-way.
    engine::DOColor(image, {0.0f, 1.0f, 1.0f, 1.0f}, 0.5f).SetEase(Ease::Linear);
    Run(0.25);
    EXPECT_EQ(image->GetColor(), (Color{0.5f, 0.75f, 0.5f, 0.5f}));
    Run(0.25);
    EXPECT_EQ(image->GetColor(), (Color{0.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(UiTweenTest, FadesTargetTheComponentAndStopWithIt) {
    int calls = 0;
    engine::DOFade(group, 0.0f, 1.0f).SetId("Combo5").OnComplete([&] { ++calls; });
    auto fade = engine::DOFade(image, 0.0f, 1.0f).OnUpdate([&] { ++calls; }).OnKill([&] { ++calls; });
    Run(0.25);
    EXPECT_EQ(engine::Tweens::KillByTarget(node), 0) << "fades belong to the group or graphic, not the node";
    // Passing true completes the tween before removing it: alpha jumps to the end value 0 instead
    // of staying near 0.75.
    EXPECT_EQ(engine::Tweens::KillByTarget(group, true), 1);
    EXPECT_EQ(group->Alpha(), 0.0f);
    // Updates and the completion have counted by now; from here any callback of the destroyed
    // image's fade would show.
    calls = 0;
    engine.Destroy(image);
    Run(1.0);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(calls, 0);
}

}  // namespace
