// Rectangle maths: anchors, pivot, scaler modes → where a rectangle lands on screens of several sizes.
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

constexpr float kNear = 0.01f;

struct ScreenCase {
    const char* name;
    Vector2 screen;
    ScreenMatchMode mode;
    float match;
    float scale;      // expected scale factor
    Rect title;       // expected top-left rectangle of the title bar (400 × 200, 100 below the top, centred)
};

const ScreenCase kScreens[] = {
    {"540x960 expand", {540, 960}, ScreenMatchMode::Expand, 1, 0.5f, {170, 50, 200, 100}},
    {"540x960 match half", {540, 960}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 0.5f, {170, 50, 200, 100}},
    {"1080x1920 shrink", {1080, 1920}, ScreenMatchMode::Shrink, 0, 1.0f, {340, 100, 400, 200}},
    {"1080x2340 expand", {1080, 2340}, ScreenMatchMode::Expand, 1, 1.0f, {340, 100, 400, 200}},
    {"1080x2340 shrink", {1080, 2340}, ScreenMatchMode::Shrink, 0, 1.21875f, {296.25f, 121.875f, 487.5f, 243.75f}},
    {"1080x2340 match width", {1080, 2340}, ScreenMatchMode::MatchWidthOrHeight, 0, 1.0f, {340, 100, 400, 200}},
    {"1080x2340 match height", {1080, 2340}, ScreenMatchMode::MatchWidthOrHeight, 1, 1.21875f,
     {296.25f, 121.875f, 487.5f, 243.75f}},
    // Log-space blend: the geometric mean of 1 and 1.21875.
    {"1080x2340 match half", {1080, 2340}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.10397f,
     {319.206f, 110.397f, 441.588f, 220.794f}},
};

void ExpectRect(Rect expected, Rect actual, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kNear) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, kNear) << what << " y";
    EXPECT_NEAR(actual.width, expected.width, kNear) << what << " width";
    EXPECT_NEAR(actual.height, expected.height, kNear) << what << " height";
}

class UiLayoutTest : public ::testing::Test {
protected:
    Node* MakeRoot(Vector2 screen, ScreenMatchMode mode, float match) {
        UiSystem::Of(engine_).SetScreenSize(screen);
        Node* root = engine_.CreateNode("Canvas");
        root->AddComponent<Canvas>();
        auto* scaler = root->AddComponent<CanvasScaler>();
        scaler->SetReferenceResolution({1080, 1920});
        scaler->SetScreenMatchMode(mode);
        scaler->SetMatchWidthOrHeight(match);
        return root;
    }
    static Node* MakeChild(Node* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                           Vector2 position, Vector2 size) {
        Node* node = parent->CreateChild(name);
        RectTransform& t = node->Transform();
        t.anchorMin = anchorMin;
        t.anchorMax = anchorMax;
        t.pivot = pivot;
        t.anchoredPosition = position;
        t.sizeDelta = size;
        return node;
    }
    Engine engine_;
};

TEST_F(UiLayoutTest, ScaleFactorAndRectanglesOnEachScreen) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        Node* root = MakeRoot(c.screen, c.mode, c.match);
        EXPECT_NEAR(root->GetComponent<Canvas>()->ScaleFactor(), c.scale, 1e-4f);
        // The root canvas covers the screen, whatever its own transform says.
        ExpectRect({0, 0, c.screen.x, c.screen.y}, RectLayout::ScreenRect(*root), "root");
        EXPECT_NEAR(RectLayout::Size(*root).x, c.screen.x / c.scale, kNear);

        Node* title = MakeChild(root, "Title", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {400, 200});
        ExpectRect(c.title, RectLayout::ScreenRectTopLeft(*title), "title");
        Destroy(root);
        engine_.Step(0);
    }
}

TEST_F(UiLayoutTest, StretchedAnchorsFollowTheCanvasSize) {
    // A bottom bar stretched across the width, inset 50 each side, 150 high, 50 above the bottom.
    Node* root = MakeRoot({1080, 2340}, ScreenMatchMode::Expand, 1);
    Node* bar = MakeChild(root, "Bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {-100, 150});
    ExpectRect({50, 2140, 980, 150}, RectLayout::ScreenRectTopLeft(*bar), "bar");
    // Its child fills it with a 10-unit margin, anchored to the bar's own rectangle.
    Node* inner = MakeChild(bar, "Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    ExpectRect({60, 2150, 960, 130}, RectLayout::ScreenRectTopLeft(*inner), "inner");

    UiSystem::Of(engine_).SetScreenSize({540, 960});
    ExpectRect({25, 860, 490, 75}, RectLayout::ScreenRectTopLeft(*bar), "bar at half size");
}

TEST_F(UiLayoutTest, PivotScaleAndRotationTurnAboutThePivot) {
    Node* root = MakeRoot({1080, 1920}, ScreenMatchMode::Expand, 1);
    // 200 × 100 with its pivot at the left edge's middle, placed at the canvas centre.
    Node* box = MakeChild(root, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {200, 100});
    ExpectRect({540, 910, 200, 100}, RectLayout::ScreenRectTopLeft(*box), "unrotated");

    box->Transform().localRotation = 90;  // counter-clockwise: it now points up from the pivot
    ExpectRect({490, 760, 100, 200}, RectLayout::ScreenRectTopLeft(*box), "rotated");

    box->Transform().localRotation = 0;
    box->Transform().localScale = {2, 0.5f, 1};
    ExpectRect({540, 935, 400, 50}, RectLayout::ScreenRectTopLeft(*box), "scaled");

    // A child of the scaled box is scaled with it.
    Node* child = MakeChild(box, "Child", {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20});
    ExpectRect({920, 955, 40, 10}, RectLayout::ScreenRectTopLeft(*child), "child of scaled");
}

TEST_F(UiLayoutTest, WorldPositionsRoundTripBetweenCanvases) {
    Node* a = MakeRoot({1080, 2340}, ScreenMatchMode::Shrink, 0);
    Node* brick = MakeChild(a, "Brick", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 400}, {100, 100});
    brick->Transform().localRotation = 30;
    Node* b = engine_.CreateNode("Other");
    b->AddComponent<Canvas>();  // no scaler: scale 1
    Node* effect = MakeChild(b, "Effect", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {50, 50});

    const Vector2 target = RectLayout::WorldPosition(*brick);
    EXPECT_NEAR(target.x, 300 * 1.21875f, kNear);
    EXPECT_NEAR(target.y, 400 * 1.21875f, kNear);
    RectLayout::SetWorldPosition(*effect, target);
    const Vector2 moved = RectLayout::WorldPosition(*effect);
    EXPECT_NEAR(moved.x, target.x, kNear);
    EXPECT_NEAR(moved.y, target.y, kNear);

    // A screen point inside the rotated brick maps into its rectangle; the bounding box corner does not.
    Vector2 local;
    ASSERT_TRUE(RectLayout::ScreenPointToLocalPoint(*brick, target + Vector2{10, 10}, local));
    EXPECT_TRUE(RectLayout::RectangleContainsScreenPoint(*brick, target + Vector2{10, 10}));
    const Rect bounds = RectLayout::ScreenRect(*brick);
    EXPECT_FALSE(RectLayout::RectangleContainsScreenPoint(*brick, {bounds.xMin() + 1, bounds.yMin() + 1}));
}

TEST(CanvasScalerTest, DegenerateSizesScaleByOne) {
    EXPECT_FLOAT_EQ(CanvasScaler::ComputeScaleFactor({0, 0}, {1080, 1920}, ScreenMatchMode::Expand, 0), 1.0f);
    EXPECT_FLOAT_EQ(CanvasScaler::ComputeScaleFactor({540, 960}, {0, 1920}, ScreenMatchMode::Shrink, 0), 1.0f);
    // A screen twice as wide and half as tall: matched half-way in log space it keeps scale 1.
    EXPECT_NEAR(CanvasScaler::ComputeScaleFactor({2160, 960}, {1080, 1920}, ScreenMatchMode::MatchWidthOrHeight, 0.5f),
                1.0f, 1e-5f);
}

}  // namespace
