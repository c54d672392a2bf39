// Directional input from the pointer, the camera fitted to the screen, the press zoom and the button switch.
#include "MediaTestSupport.h"

#include "engine/core/Node.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "media/ButtonSwitch.h"
#include "media/CameraActive.h"
#include "media/InputController.h"
#include "media/Rotators.h"
#include "media/UIEffect.h"

#include <string>

namespace {

// Records each direction raised as one letter in `seen`, so a test can compare both which
// directions came and their order.
class InputTest : public mediatest::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        // The order left, right, down matters: TearDown picks each id by its index.
        ids = {InputController::SubscribeLeft([this] { seen += 'L'; }),
               InputController::SubscribeRight([this] { seen += 'R'; }),
               InputController::SubscribeDown([this] { seen += 'D'; })};
        pointer = Engine().CreateNode("Board")->AddComponent<PointerInputController>();
    }
    // The subscriptions are static and their callbacks capture this fixture, so they must go
    // before it does; a later gesture would otherwise write into a destroyed object.
    void TearDown() override {
        InputController::UnsubscribeLeft(ids[0]);
        InputController::UnsubscribeRight(ids[1]);
        InputController::UnsubscribeDown(ids[2]);
    }
    // Press at `from`, drag through `steps` (x only), release at `to`.
    std::string Gesture(float from, std::vector<float> steps, float to, bool click) {
        seen.clear();
        engine::PointerEventData data;
        // Only `position` moves afterwards. `pressPosition` stays at the start of the gesture, as
        // it would for a real pointer.
        data.position = data.pressPosition = {from, 500.0f};
        pointer->OnPointerDown(data);
        for (const float x : steps) {
            data.position = {x, 500.0f};
            pointer->OnDrag(data);
        }
        data.position = {to, 500.0f};
        // A click is sent only when asked for, which lets a case end a drag without one.
        if (click) pointer->OnPointerClick(data);
        return seen;
    }
    std::string seen;
    std::array<InputController::Id, 3> ids{};
    PointerInputController* pointer = nullptr;
};

TEST_F(InputTest, PointerGesturesRaiseTheirDirections) {
    struct Case {
        const char* name;
        float from;
        std::vector<float> steps;
        float to;
        bool click;
        const char* expected;
    };
    // A tap is judged by its distance from the press: 25 is sideways, 20 or less is a down. A drag
    // raises once for each full 80: from 100, the steps 180 and 260 raise, while 300 is only 40
    // further and doesn't. After a drag that raised, the click adds nothing. A drag of 30 raises
    // nothing, so its click is judged as a tap and gives the right.
    const Case cases[] = {
        {"a tap 25 right is a right", 100, {}, 125, true, "R"},
        {"a tap 25 left is a left", 100, {}, 75, true, "L"},
        {"a tap within 20 is a down", 100, {}, 115, true, "D"},
        {"exactly 20 is still a down", 100, {}, 120, true, "D"},
        {"a drag of 80 right", 100, {150, 180}, 180, false, "R"},
        {"every further 80 again", 100, {180, 260, 300}, 300, false, "RR"},
        {"a drag left", 300, {250, 219}, 219, false, "L"},
        {"a drag that raised is no tap", 100, {180}, 180, true, "R"},
        {"short drag steps leave the tap", 100, {130}, 130, true, "R"},
    };
    for (const Case& c : cases) EXPECT_EQ(Gesture(c.from, c.steps, c.to, c.click), c.expected) << c.name;
}

// Four keys go in but three letters come out: the up arrow has no direction.
TEST_F(InputTest, ArrowKeysRaiseTheirDirections) {
    Engine().CreateNode("Keys")->AddComponent<StandaloneInputController>();
    Host().RunFrames(1);
    seen.clear();
    for (const std::int32_t key : {SDLK_LEFT, SDLK_DOWN, SDLK_UP, SDLK_RIGHT}) {
        engine::EventSystem::Of(Engine()).InjectKey(key);
        // Lets each key be handled before the next one is injected, so the letters keep the order
        // of the keys.
        Host().RunFrames(3);
    }
    EXPECT_EQ(seen, "LDR");
}

// The binding is left at its defaults, and Escape is the key that reaches the button. With the
// button not interactable the same key must leave the count at 1.
TEST_F(InputTest, TheBoundKeyClicksTheButtonOnlyWhileItIsInteractive) {
    engine::Node* node = Engine().CreateNode("Close");
    auto* button = node->AddComponent<engine::Button>();
    node->AddComponent<ClickEventBinding>();
    int clicks = 0;
    button->onClick.Subscribe([&clicks] { ++clicks; });
    Host().RunFrames(1);
    auto tapBack = [this] {
        engine::EventSystem::Of(Engine()).InjectKey(SDLK_ESCAPE);
        Host().RunFrames(3);
    };
    tapBack();
    EXPECT_EQ(clicks, 1) << "on the release";
    button->SetInteractable(false);
    tapBack();
    EXPECT_EQ(clicks, 1);
}

// The size isn't monotonic: it falls from 10.5 on the narrowest screens to 8.3 around 0.5625 and
// 0.6, then rises again. Each table value is scaled by the same factor, so an aspect of 0.5 gives
// 9.1 * 0.7864197, about 7.156.
TEST(CameraSize, FollowsTheScreenAspect) {
    struct Case {
        float aspect;
        float size;
    };
    const Case cases[] = {{0.4f, 10.5f}, {0.45f, 10.5f}, {0.46f, 9.9f}, {0.47f, 9.7f}, {0.48f, 9.4f},
                          {0.5f, 9.1f},  {0.5625f, 8.3f}, {0.6f, 8.3f}, {0.7f, 8.5f},  {0.8f, 8.7f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraActive::SizeForAspect(c.aspect), c.size * 0.7864197f) << "aspect " << c.aspect;
}

class WidgetsOnHost : public mediatest::MediaTest {};

TEST_F(WidgetsOnHost, TheCameraIsFittedWhenItWakes) {
    // 540 by 1080 is an aspect of 0.5, the 9.1 row of the table above.
    engine::UiSystem::Of(Engine()).SetScreenSize({540.0f, 1080.0f});
    engine::Node* node = Engine().CreateNode("Main Camera");
    auto* camera = node->AddComponent<engine::Camera>();
    // With the node inactive, adding the component doesn't wake it yet. The fitting then happens
    // on SetActive(true), when the camera and the screen size are in place.
    node->SetActive(false);
    node->AddComponent<CameraActive>();
    node->SetActive(true);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 9.1f * 0.7864197f);
}

// The press scales relative to the node's own scale, not to 1: 2.0 shrinks to 1.6, four fifths of
// it. The release is checked without running a frame, so it can't be an animation.
TEST_F(WidgetsOnHost, APressShrinksAndTheReleaseRestoresAtOnce) {
    engine::Node* node = Engine().CreateNode("Play");
    node->Transform().localScale = {2.0f, 2.0f, 1.0f};
    auto* zoom = node->AddComponent<UIEffect>();
    zoom->type = UIEffect::Type::Zoom;
    Host().RunFrames(1);
    engine::PointerEventData data;
    zoom->OnPointerDown(data);
    Host().RunFor(0.3);
    EXPECT_NEAR(node->Transform().localScale.x, 1.6f, 1e-4f);
    zoom->OnPointerUp(data);
    EXPECT_FLOAT_EQ(node->Transform().localScale.x, 2.0f);
    // Runs on after the release to show that nothing left of the press animation changes the scale
    // again.
    Host().RunFor(0.2);
    EXPECT_FLOAT_EQ(node->Transform().localScale.x, 2.0f);
}

// One call drives three things together: whether the button takes input, and which of the two
// objects is active. They must never disagree, so all three are checked in both directions.
TEST_F(WidgetsOnHost, TheButtonSwitchShowsOneOfItsTwoObjects) {
    engine::Node* node = Engine().CreateNode("Next");
    auto* button = node->AddComponent<engine::Button>();
    auto* toggle = node->AddComponent<ButtonSwitchObj>();
    engine::Node* on = node->CreateChild("On");
    engine::Node* off = node->CreateChild("Off");
    toggle->btn = engine::HandleOf(button);
    toggle->onGo = engine::HandleOf(on);
    toggle->offGo = engine::HandleOf(off);
    toggle->SetButtonEnable(false);
    EXPECT_FALSE(button->Interactable());
    EXPECT_FALSE(on->ActiveSelf());
    EXPECT_TRUE(off->ActiveSelf());
    toggle->SetButtonEnable(true);
    EXPECT_TRUE(button->Interactable());
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());
}

// Four children stand 90 degrees apart, so the second is turned by 90 and, at radius 100, lies at
// x -100, y 0. Turning `isForward` off mirrors the circle: the angle becomes -90 and x becomes
// 100.
TEST_F(WidgetsOnHost, TheCircleSpreadsTheChildrenEvenlyFacingOut) {
    engine::Node* node = Engine().CreateNode("Wheel");
    for (int i = 0; i < 4; ++i) node->CreateChild("Spoke");
    auto* circle = node->AddComponent<UGUICircle>();
    circle->radius = 100.0f;
    circle->Refresh();
    // The test never fills `objs`; the component collects the node's children itself.
    ASSERT_EQ(circle->objs.size(), 4u);
    const engine::RectTransform& second = node->GetChild(1)->Transform();
    EXPECT_FLOAT_EQ(second.localRotation, 90.0f);
    EXPECT_NEAR(second.anchoredPosition.x, -100.0f, 1e-3f);
    EXPECT_NEAR(second.anchoredPosition.y, 0.0f, 1e-3f);
    circle->isForward = false;
    circle->Refresh();
    EXPECT_FLOAT_EQ(node->GetChild(1)->Transform().localRotation, -90.0f);
    EXPECT_NEAR(node->GetChild(1)->Transform().anchoredPosition.x, 100.0f, 1e-3f);
}

// The turn adds to the rotation the node already had: 30 less 100 is -70 after one second. The 2
// degrees of tolerance allow for the length of a frame.
TEST_F(WidgetsOnHost, AutoRotationTurnsAHundredDegreesASecondFromItsStart) {
    engine::Node* node = Engine().CreateNode("Spinner");
    node->Transform().localRotation = 30.0f;
    auto* spin = node->AddComponent<AutoRotation>();
    spin->isForward = false;
    Host().RunFor(1.0);
    EXPECT_NEAR(node->Transform().localRotation, 30.0f - 100.0f, 2.0f);
}

TEST_F(WidgetsOnHost, AYTurnNarrowsThePictureByItsCosine) {
    engine::Node* node = Engine().CreateNode("Coin");
    node->Transform().localScale = {2.0f, 2.0f, 1.0f};
    auto* turn = node->AddComponent<Rotate>();
    Host().RunFor(0.9);  // about 90 degrees: edge on
    EXPECT_NEAR(turn->angle, 90.0f, 2.0f);
    // The tolerance follows from the one on the angle: 2 degrees off edge-on leaves 2.0 *
    // cos(88°), just under 0.07. The height keeps its full scale.
    EXPECT_NEAR(node->Transform().localScale.x, 0.0f, 0.07f);
    EXPECT_FLOAT_EQ(node->Transform().localScale.y, 2.0f);
}

// Covers refusals only, a `file:` address and an empty one, so running the test never launches a
// browser.
TEST(OpenUrl, OnlyWebLinksAreOpened) {
    OpenUrlButton button;
    button.url = "file:///etc/passwd";
    EXPECT_FALSE(button.Open());
    button.url = "";
    EXPECT_FALSE(button.Open());
}

}  // namespace
