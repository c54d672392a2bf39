// Hit-testing and pointer events: the top-most canvas wins, and what is hidden, let through or inactive is not hit.
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/input/EventSystem.h"
#include "engine/input/ExecuteEvents.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UiSystem.h"
#include "TestLayers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Writes "<node>.<event>" for the pointer events it receives.
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler {
public:
    // Several recorders may share one log, which then holds their events in order of arrival. The
    // log belongs to the test and must outlive the node.
    explicit PointerRecorder(std::vector<std::string>& log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { log_.push_back(Name() + ".down"); }
    void OnPointerUp(PointerEventData&) override { log_.push_back(Name() + ".up"); }
    void OnPointerClick(PointerEventData&) override { log_.push_back(Name() + ".click"); }

private:
    std::vector<std::string>& log_;
};

// Two overlapping canvases: "Low" (order 0) under "High" (order 10), each with a picture at the centre.
struct HitScene {
    HitScene() {
        // Names the layers first, because tests below look up "Front" by name.
        testlayers::NameTestLayers();
        // The screen matches the canvases' reference resolution, so canvas units and screen pixels
        // are the same numbers throughout these tests.
        UiSystem::Of(engine_).SetScreenSize({1080, 1920});
        low_ = MakeCanvas("Low", 0);
        Box(low_, "LowBox", {0, 0, 1080, 1920});
        high_ = MakeCanvas("High", 10);
        // Spans x 440 to 640 and y 860 to 1060, with kCentre in the middle. LowBox fills the whole
        // screen, so a point that misses this box falls through to it.
        highBox_ = Box(high_, "HighBox", {440, 860, 200, 200});
    }

    Node* MakeCanvas(const std::string& name, int order) {
        Node* node = engine_.CreateNode(name);
        node->AddComponent<Canvas>()->SetSortingOrder(order);
        node->AddComponent<CanvasScaler>()->SetReferenceResolution({1080, 1920});
        // A canvas takes part in hit-testing through this component; the table below has a case
        // with it disabled.
        node->AddComponent<GraphicRaycaster>();
        return node;
    }
    // An image placed by its lower-left corner in canvas units.
    static Image* Box(Node* parent, const std::string& name, Rect r) {
        Node* node = parent->CreateChild(name);
        RectTransform& t = node->Transform();
        // Anchors and pivot all sit at the parent's lower-left corner, which makes
        // anchoredPosition the corner of the image and sizeDelta its plain size.
        t.anchorMin = t.anchorMax = t.pivot = {0, 0};
        t.anchoredPosition = {r.x, r.y};
        t.sizeDelta = {r.width, r.height};
        return node->AddComponent<Image>();
    }
    // Takes a point with y up from the bottom and turns the hit node into a name that can be
    // compared; a null hit becomes "nothing".
    std::string HitAt(Vector2 screenPoint) {
        Node* hit = EventSystem::Of(engine_).Raycast(screenPoint);
        return hit ? hit->Name() : "nothing";
    }
    static constexpr Vector2 kCentre{540, 960};

    Engine engine_;
    Node* low_ = nullptr;
    Node* high_ = nullptr;
    Image* highBox_ = nullptr;
};

class HitTestTest : public ::testing::Test, public HitScene {};

// Each case makes one change to a newly built scene and asks again what lies at the centre.
// "HighBox" means the change does not open the way, "LowBox" that the pointer goes through.
TEST_F(HitTestTest, WhatLetsThePointerThroughToTheCanvasBelow) {
    struct Case {
        const char* name;
        std::function<void(HitScene&)> change;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"as built", [](HitScene&) {}, "HighBox"},
        {"higher order below", [](HitScene& t) { t.low_->GetComponent<Canvas>()->SetSortingOrder(20); }, "LowBox"},
        {"later sorting layer beats order",
         [](HitScene& t) {
             // Far above High's order of 10, so High can win only because the sorting layer is
             // compared before the order.
             t.low_->GetComponent<Canvas>()->SetSortingOrder(500);
             t.high_->GetComponent<Canvas>()->SetSortingLayerName("Front");
         },
         "HighBox"},
        {"group that does not block", [](HitScene& t) { t.high_->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, "LowBox"},
        {"group below one that ignores it",
         [](HitScene& t) {
             // On its own this group would let the pointer through, as the case above shows. The
             // group added to the box ignores its parents and so keeps the box hittable.
             t.high_->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
             auto* own = t.highBox_->GetNode().AddComponent<CanvasGroup>();
             own->SetIgnoreParentGroups(true);
         },
         "HighBox"},
        {"inactive node", [](HitScene& t) { t.highBox_->GetNode().SetActive(false); }, "LowBox"},
        {"disabled image", [](HitScene& t) { t.highBox_->SetEnabled(false); }, "LowBox"},
        {"not a raycast target", [](HitScene& t) { t.highBox_->SetRaycastTarget(false); }, "LowBox"},
        {"transparent but a target", [](HitScene& t) { t.highBox_->SetAlpha(0.0f); }, "HighBox"},
        {"canvas without a raycaster", [](HitScene& t) { t.high_->GetComponent<GraphicRaycaster>()->SetEnabled(false); }, "LowBox"},
        {"rotated away from the point",
         [](HitScene& t) {
             // With the pivot at the left end, the bar turns about (240, 960). The centre is 300
             // to the right of that, which in the bar's own axes is about (212, -212), far outside
             // its half height of 10.
             RectTransform& r = t.highBox_->Transform();
             r.sizeDelta = {400, 20};
             r.anchoredPosition = {240, 960};  // unrotated it would cross the centre
             r.pivot = {0, 0.5f};
             r.localRotation = 45;  // a thin bar up and to the right, passing above the centre
         },
         "LowBox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate scene for each case, beside the fixture's own, so no change leaks into the
        // next case. This works because the event system is looked up per engine.
        HitScene fresh;
        c.change(fresh);
        EXPECT_EQ(fresh.HitAt(kCentre), c.expected);
    }
}

// The point must be taken into the rectangle's own axes. From the pivot at (540, 960), the offset
// (100, 100) lies about 141 along the bar and is hit, while (100, -100) lies 141 to its side and
// is not.
TEST_F(HitTestTest, RotatedAndScaledRectanglesAreHitWhereTheyAre) {
    RectTransform& r = highBox_->Transform();
    r.sizeDelta = {400, 20};
    r.anchoredPosition = {540, 960};
    r.pivot = {0, 0.5f};
    r.localRotation = 45;
    EXPECT_EQ(HitAt({540 + 100, 960 + 100}), "HighBox");  // along the diagonal
    EXPECT_EQ(HitAt({540 + 100, 960 - 100}), "LowBox");
    r.localScale = {0.5f, 1, 1};  // now only 200 long
    EXPECT_EQ(HitAt({540 + 100, 960 + 100}), "HighBox");
    // About 283 along the diagonal: inside the unscaled length of 400, but past the scaled length
    // of 200. This is the check that fails if scale is ignored.
    EXPECT_EQ(HitAt({540 + 200, 960 + 200}), "LowBox");
}

TEST_F(HitTestTest, CameraCanvasesAreHitOnlyWhereDrawnAndBelowOverlays) {
    Node* cameraNode = engine_.CreateNode("UICamera");
    auto* camera = cameraNode->AddComponent<Camera>();
    // The camera draws the Front layer alone, so the canvas is moved to that layer below;
    // otherwise it could not be hit through this camera.
    camera->SetCullingMask(Layers::Mask({"Front"}));
    high_->GetComponent<Canvas>()->SetRenderMode(RenderMode::ScreenSpaceCamera);
    high_->GetComponent<Canvas>()->SetWorldCamera(camera);
    high_->GetComponent<Canvas>()->SetSortingOrder(-100);
    high_->SetLayer(testlayers::kFront);
    low_->GetComponent<Canvas>()->SetSortingOrder(100);
    // Overlays draw over every camera, so the overlay wins whatever the orders say.
    EXPECT_EQ(HitAt(kCentre), "LowBox");
    Destroy(low_);
    // Destroy leaves the final removal to the frame's Destruction phase. A step of 0 runs that
    // phase without moving the clocks.
    engine_.Step(0);
    EXPECT_EQ(HitAt(kCentre), "HighBox");
    // Moved to a layer the camera does not draw, the view is neither seen nor hit.
    high_->SetLayer(testlayers::kHidden);
    EXPECT_EQ(HitAt(kCentre), "nothing");
}

TEST_F(HitTestTest, MasksClipHits) {
    Node* viewport = high_->CreateChild("Viewport");
    RectTransform& v = viewport->Transform();
    v.anchorMin = v.anchorMax = v.pivot = {0, 0};
    v.anchoredPosition = {0, 0};
    // The mask covers y 0 to 900 and the box y 850 to 1050. The point at 880 lies in both, while
    // 960 lies in the box but above the mask, so the hit goes to the canvas below.
    v.sizeDelta = {1080, 900};
    viewport->AddComponent<RectMask2D>();
    // The viewport starts at the canvas corner, so positions under it still read as canvas units.
    highBox_->GetNode().SetParent(viewport);
    highBox_->Transform().anchoredPosition = {440, 850};  // straddles the mask's top edge at 900
    EXPECT_EQ(HitAt({540, 880}), "HighBox");
    EXPECT_EQ(HitAt({540, 960}), "LowBox");
}

TEST_F(HitTestTest, EventsBubbleToTheNearestHandlerAndClickNeedsTheSameTarget) {
    std::vector<std::string> log;
    Node* button = high_->CreateChild("Button");
    RectTransform& b = button->Transform();
    b.anchorMin = b.anchorMax = b.pivot = {0, 0};
    b.sizeDelta = {300, 300};
    // The button spans 390 to 690 by 810 to 1110. Moving the picture to (50, 50) inside it leaves
    // the picture at its old place around the centre.
    b.anchoredPosition = {390, 810};
    // The button has no image of its own, so the pointer hits the picture and the events have to
    // climb to this handler.
    button->AddComponent<PointerRecorder>(log);
    highBox_->GetNode().SetParent(button);  // the picture is the button's child and has no handler
    highBox_->Transform().anchoredPosition = {50, 50};

    EventSystem& events = EventSystem::Of(engine_);
    events.InjectTapOnNode(highBox_->GetNode());
    engine_.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"Button.down", "Button.up", "Button.click"}));

    // Released elsewhere: up goes to the pressed handler, no click.
    log.clear();
    events.InjectPointer(PointerAction::Down, kCentre);
    // Lands on LowBox, outside the button. The button still hears the release because it took the
    // press, but press and release have different targets, so no click follows.
    events.InjectPointer(PointerAction::Up, {50, 50}, 1);
    engine_.Step(0.016f);
    engine_.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"Button.down", "Button.up"}));

    // A handler on the child takes the events itself.
    log.clear();
    // The button keeps its recorder on the same log, so the absence of "Button." lines shows that
    // an event stops at the nearest handler.
    highBox_->GetNode().AddComponent<PointerRecorder>(log);
    events.InjectTap({540, 960});  // top-left design point: the same centre
    engine_.Step(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"HighBox.down", "HighBox.up", "HighBox.click"}));
}

}  // namespace
