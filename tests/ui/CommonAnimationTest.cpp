/*
 * Tests a component that animates scale, angle, size, fill, color, alpha and position through
 * lists of keys. Each test creates an inactive node, sets up the tracks, activates it and starts
 * them through Play() or isAutoPlay, then checks values at chosen times. Besides the values, the
 * tests watch two counters, the tracks started and the tracks finished, which together decide when
 * an object may disappear.
 */
#include "UiTestSupport.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "ui/CommonAnimation.h"

#include <cmath>
#include <vector>

namespace {

using UI::CommonAnimation;

class CommonAnimationTest : public uitest::HeadlessTest {
protected:
    // An inactive object with the animator, ready to be set up; activating it plays when isAutoPlay is set.
    CommonAnimation* Make(const char* name = "Animated") {
        // Each call points `node_` at the new node, so X() and the later checks in a test refer to
        // the animator made last.
        node_ = Engine().CreateNode(name);
        node_->SetActive(false);
        return node_->AddComponent<CommonAnimation>();
    }
    float X() const { return engine::RectLayout::LocalPosition(*node_).x; }
    engine::Node* node_ = nullptr;
};

// A track runs only if it is switched on and has at least two keys that differ. Of the four set up
// first, just the fill qualifies, so the count is 1.
TEST_F(CommonAnimationTest, OnlyTracksWithSomethingToDoRunAndCount) {
    CommonAnimation* animation = Make();
    animation->scale = true;
    animation->scales = {{2, 2, 1}, {2, 2, 1}};  // two equal keys
    animation->angle = true;
    animation->angles = {{0, 0, 45}};  // a single key
    animation->size = false;
    animation->sizes = {{10, 10}, {20, 20}};  // switched off
    animation->fillAmount = true;
    animation->fillAmounts = {0.0f, 1.0f};
    node_->AddComponent<engine::Image>()->SetType(engine::ImageType::Filled);
    node_->SetActive(true);
    animation->Play();
    EXPECT_EQ(animation->animationNum, 1);
    Host().RunFor(0.5);
    // The scale keys are 2, so a scale of 1 shows that the skipped track did not even apply its
    // first key.
    EXPECT_EQ(node_->Transform().localScale.x, 1.0f) << "the equal-key track never set its key";
    EXPECT_EQ(node_->Transform().localRotation, 0.0f);
    EXPECT_EQ(node_->Transform().sizeDelta.x, 100.0f);
    // Half a second gives half the fill, as this track keeps its default duration of one second;
    // the tolerance allows for a frame or so.
    EXPECT_NEAR(node_->GetComponent<engine::Image>()->FillAmount(), 0.5f, 0.03f);

    // The same kinds of track with keys to run through: turn, tint of the picture, world position.
    CommonAnimation* other = Make("Other");
    auto* image = node_->AddComponent<engine::Image>();
    other->angle = true;
    other->angles = {{0, 0, 0}, {0, 0, 90}};
    other->color = true;
    other->colors = {engine::Color::White(), engine::Color{1, 0, 0, 1}};
    other->point = true;
    other->space = CommonAnimation::Space::World;
    other->points = {{100, 100, 0}, {300, 100, 0}};
    node_->SetActive(true);
    other->Play();
    EXPECT_EQ(other->animationNum, 3);
    // Runs a little past the tracks' default duration, so each must be resting on its last key.
    Host().RunFor(1.1);
    EXPECT_FLOAT_EQ(node_->Transform().localRotation, 90.0f);
    EXPECT_EQ(image->GetColor(), (engine::Color{1, 0, 0, 1}));
    EXPECT_NEAR(engine::RectLayout::WorldPosition(*node_).x, 300.0f, 0.5f);
}

// Plays the keys backwards, then forwards, over and over. A wrong turn at either end would show as
// a jump larger than one frame's movement.
TEST_F(CommonAnimationTest, AReversedPingPongTrackTurnsAtEachEndWithoutAJump) {
    CommonAnimation* animation = Make();
    animation->point = true;
    animation->points = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}};  // A, B, C
    animation->pointTime = 1.0f;
    animation->isFoward = false;
    animation->isLoop = true;
    animation->isPingPong = true;
    animation->isAutoPlay = true;
    node_->SetActive(true);
    EXPECT_FLOAT_EQ(X(), 200.0f) << "a reversed point track starts at its last key";

    std::vector<float> xs;
    for (int frame = 0; frame < 200; ++frame) {
        Frames(1);
        xs.push_back(X());
    }
    // That is about 3.33 units per frame at 60 frames a second; the extra 0.01 in the check
    // absorbs rounding.
    const float step = 200.0f / 60.0f;  // two segments of 100 per second
    for (std::size_t i = 1; i < xs.size(); ++i)
        ASSERT_LE(std::fabs(xs[i] - xs[i - 1]), step + 0.01f) << "frame " << i;
    // C→B→A takes 1 s, then A→B→C.
    EXPECT_NEAR(xs[29], 100.0f, step);
    // xs[i] is the position after i + 1 frames, so index 59 is one second in, at key A, and index
    // 119 is two seconds in, back at key C.
    EXPECT_NEAR(xs[59], 0.0f, step);
    EXPECT_NEAR(xs[89], 100.0f, step);
    EXPECT_NEAR(xs[119], 200.0f, step);
    EXPECT_NEAR(xs[149], 100.0f, step);
    // The position must not overshoot either end key, not even for a single frame.
    EXPECT_GE(*std::min_element(xs.begin(), xs.end()), 0.0f);
    EXPECT_LE(*std::max_element(xs.begin(), xs.end()), 200.0f);
}

TEST_F(CommonAnimationTest, ALoopWithoutPingPongStartsOverFromTheFirstKey) {
    CommonAnimation* animation = Make();
    animation->point = true;
    animation->points = {{0, 0, 0}, {120, 0, 0}};
    animation->pointTime = 0.5f;
    animation->isLoop = true;
    node_->SetActive(true);
    animation->Play();
    // 0.45 s of a 0.5 s round puts the node near 108 of 120. Another 0.1 s passes the end and
    // leaves it 0.05 s into the next round, near 12.
    Host().RunFor(0.45);
    EXPECT_GT(X(), 90.0f);
    Host().RunFor(0.1);
    EXPECT_LT(X(), 30.0f) << "back at the start after a round";
}

// Two tracks of 0.3 s and 0.6 s run together, once with the object being disabled at the end and
// once with it being destroyed.
TEST_F(CommonAnimationTest, ItDisappearsOnlyOnceEveryStartedTrackHasFinished) {
    struct Case {
        CommonAnimation::DisappearType type;
    };
    for (const Case c : {Case{CommonAnimation::DisappearType::Disable}, Case{CommonAnimation::DisappearType::Destroy}}) {
        CommonAnimation* animation = Make();
        int scaleEnds = 0;
        int alphaEnds = 0;
        animation->scale = true;
        animation->scales = {{1, 1, 1}, {2, 2, 1}};
        animation->scaleTime = 0.3f;
        animation->scaleEndAction = [&] { ++scaleEnds; };
        animation->alpha = true;
        animation->alphas = {1.0f, 0.0f};
        animation->alphaTime = 0.6f;
        animation->alphaEndAction = [&] { ++alphaEnds; };
        animation->isDisappear = true;
        animation->disType = c.type;
        animation->isAutoPlay = true;
        // In the Destroy case `animation` and `node_` dangle afterwards, so the checks go through
        // this handle.
        const engine::Handle<engine::Node> handle = node_->GetHandle();
        node_->SetActive(true);
        EXPECT_EQ(animation->animationNum, 2);
        // 0.45 s lies between the two ends: the scale has finished and called back, the fade has
        // not. The wait after it brings the total to 0.75 s, past both.
        Host().RunFor(0.45);
        EXPECT_EQ(scaleEnds, 1);
        EXPECT_EQ(alphaEnds, 0);
        EXPECT_TRUE(handle.IsAlive() && handle->ActiveSelf()) << "one track is still running";
        Host().RunFor(0.3);
        EXPECT_EQ(alphaEnds, 1);
        if (c.type == CommonAnimation::DisappearType::Disable) {
            ASSERT_TRUE(handle.IsAlive());
            EXPECT_FALSE(handle->ActiveSelf());
            EXPECT_EQ(animation->currentFisishNum, 2);
        } else {
            EXPECT_FALSE(handle) << "destroyed";
        }
    }
}

// An object without a group has an alpha of 1. After a fade from 0 to 1 the added group can
// therefore go, but after a fade to 0 removing it would make the picture visible again.
TEST_F(CommonAnimationTest, AFadeKeepsItsGroupUnlessTakingItAwayChangesNothing) {
    struct Case {
        float from, to;
        bool groupKept;
    };
    for (const Case c : {Case{0.0f, 1.0f, false}, Case{1.0f, 0.0f, true}}) {
        CommonAnimation* animation = Make();
        node_->AddComponent<engine::Image>();
        animation->alpha = true;
        animation->alphas = {c.from, c.to};
        animation->alphaTime = 0.2f;
        node_->SetActive(true);
        animation->Play();
        auto* group = node_->GetComponent<engine::CanvasGroup>();
        ASSERT_NE(group, nullptr) << "added for the fade";
        EXPECT_TRUE(group->Interactable());
        EXPECT_TRUE(group->BlocksRaycasts());
        Host().RunFor(0.4);
        EXPECT_EQ(node_->GetComponent<engine::CanvasGroup>() != nullptr, c.groupKept) << c.from << " → " << c.to;
        // Reads the alpha that results for the node, which works whether or not the group is still
        // there.
        EXPECT_FLOAT_EQ(engine::CanvasGroup::EffectiveAlpha(*node_), c.to);
        engine::Destroy(node_);
    }
}

// Follows a color track with a 0.2 s delay and a 0.5 s fade through a whole run with a pause in
// it, then through a second run that is stopped midway.
TEST_F(CommonAnimationTest, BackToTheStartDelaysPauseAndStop) {
    CommonAnimation* animation = Make();
    engine::Text* text = node_->AddComponent<engine::Text>("label");
    animation->color = true;
    animation->colors = {engine::Color::White(), engine::Color::Black()};
    animation->colorTime = 0.5f;
    animation->colorDelayTime = 0.2f;
    animation->isBackInit = true;
    node_->SetActive(true);
    animation->Play();
    Host().RunFor(0.15);
    EXPECT_EQ(text->GetColor(), engine::Color::White()) << "still in its delay";
    // 0.45 s in total, less the 0.2 s delay, is halfway through the fade.
    Host().RunFor(0.3);
    const float midway = text->GetColor().r;
    EXPECT_LT(midway, 0.9f);
    animation->Pause();
    Host().RunFor(0.3);
    EXPECT_FLOAT_EQ(text->GetColor().r, midway) << "paused";
    animation->Continue();
    // The fade had about 0.25 s left when it was paused, so this is enough to finish it. Because
    // of isBackInit the text ends white, not black.
    Host().RunFor(0.5);
    EXPECT_EQ(text->GetColor(), engine::Color::White()) << "finished, and put back to its first key";

    animation->Play();
    // This is 0.2 s into the second fade, so the text has visibly darkened before the stop.
    Host().RunFor(0.4);
    EXPECT_LT(text->GetColor().r, 0.9f);
    animation->Stop();
    Frames(1);
    EXPECT_EQ(text->GetColor(), engine::Color::White()) << "a stopped track goes back to its start";
    // A stopped track does not count as finished.
    EXPECT_EQ(animation->currentFisishNum, 0);
}

TEST_F(CommonAnimationTest, DeactivatingStopsTheTracksWhereTheyAre) {
    CommonAnimation* animation = Make();
    animation->size = true;
    animation->sizes = {{100, 100}, {300, 100}};
    animation->sizeTime = 1.0f;
    node_->SetActive(true);
    animation->Play();
    // Halfway from 100 to 300 the width is about 200, well clear of the 150 checked below.
    Host().RunFor(0.5);
    node_->SetActive(false);
    const float width = node_->Transform().sizeDelta.x;
    EXPECT_GT(width, 150.0f);
    node_->SetActive(true);  // without isAutoPlay nothing starts again
    Host().RunFor(0.5);
    // The width must be exactly what it was at deactivation: the track neither resumes nor jumps
    // back to its first key.
    EXPECT_EQ(node_->Transform().sizeDelta.x, width);
}

}  // namespace
