// The merge demonstration on the second help page: the script's steps on the page's own demo grid, its clip
// events driving it while the page shows, and pictures of its steps for people to look at.
#include "HomeScreenFixture.h"
#include "support/FrameCapture.h"

#include "core/BrickLight.h"
#include "game/GameContexts.h"
#include "game/HelpView.h"
#include "game/HelpViewDemo.h"

#include "engine/anim/Animator.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using UI::UIType;

class HelpDemoTest : public homescreentest::ScreenTest {
protected:
    // The script by hand, with the page's animation held.
    void OpenDemoPageHeld() {
        OpenDemoPage();
        if (demo) demo->GetNode().GetComponent<engine::Animator>()->SetSpeed(0.0f);
    }
    void OpenDemoPage() {
        UI::ContextManager::PushContext(std::make_shared<HelpContext>(), true);
        Host().RunFor(0.5);
        Tap(UIType::HelpView, "Panel/Arrows/right");
        demo = Node(UIType::HelpView, "Panel/Pages/Page2/Demo")->GetComponent<HelpBricks>();
        ASSERT_NE(demo, nullptr);
    }
    // The grid brick by brick (x the row from the top): its number when at home, "~" away from home, "." hidden;
    // then how many made bricks show.
    std::string Arrangement() const {
        std::string out;
        for (int x = 0; x < 3; ++x) {
            for (int y = 0; y < 3; ++y) {
                const HelpBrick* brick = demo->Get(x, y);
                const bool home = brick && brick->GetNode().Transform().anchoredPosition == brick->anchorPos;
                out += !brick || !brick->GetNode().ActiveSelf() ? "." : home ? std::to_string(brick->number) : "~";
            }
            out += x < 2 ? "|" : "";
        }
        int made = 0;
        for (const auto& handle : demo->gos) made += handle && handle.Get()->ActiveSelf() ? 1 : 0;
        return out + " +" + std::to_string(made);
    }
    static constexpr const char* kStart = "232|311|111 +0";
    // After the merge: "~" a brick away from its home cell, "." a hidden one.
    static constexpr const char* kDone = "~~~|~..|..2 +4";
    HelpBricks* demo = nullptr;
};

TEST_F(HelpDemoTest, RefreshGivesTheStartingArrangementHoweverOftenTheScriptRan) {
    OpenDemoPageHeld();
    for (int round = 0; round < 3; ++round) {
        demo->Refresh();
        EXPECT_EQ(Arrangement(), kStart) << "round " << round;
        demo->OpenSelect();
        demo->Step2();
        Host().RunFor(round == 1 ? 0.3 : 1.0);  // once stopped half-way through the moves
        if (round != 1) {
            EXPECT_EQ(Arrangement(), kDone) << "the merged ones hidden, the ones above moved down, four made";
            EXPECT_EQ(demo->Get(0, 1)->GetNode().Transform().anchoredPosition, demo->Get(2, 1)->anchorPos)
                << "the middle column fell two cells";
        }
    }
    demo->Refresh();
    EXPECT_EQ(Arrangement(), kStart);
    EXPECT_EQ(demo->cache.size(), 4u) << "made bricks are kept for the next round, not made again";
}

TEST_F(HelpDemoTest, OpenSelectDrawsOneOutlineAroundTheGroup) {
    OpenDemoPageHeld();
    demo->Refresh();
    demo->OpenSelect();
    // The five 1s: (1,1) (1,2) above (2,0) (2,1) (2,2). A side shows only on the group's border.
    struct Sides {
        int x, y;
        bool left, right, top, bottom;
    } const expected[] = {
        {1, 1, true, false, true, false}, {1, 2, false, true, true, false}, {2, 0, true, false, true, true},
        {2, 1, false, false, false, true}, {2, 2, false, true, false, true},
    };
    for (const Sides& s : expected) {
        const HelpBrick* brick = demo->Get(s.x, s.y);
        ASSERT_NE(brick, nullptr);
        const BrickLight* light = brick->brickLight.Get();
        ASSERT_NE(light, nullptr) << s.x << "," << s.y;
        EXPECT_EQ(light->Left(), s.left) << s.x << "," << s.y;
        EXPECT_EQ(light->Right(), s.right) << s.x << "," << s.y;
        EXPECT_EQ(light->Top(), s.top) << s.x << "," << s.y;
        EXPECT_EQ(light->Bottom(), s.bottom) << s.x << "," << s.y;
    }
    EXPECT_EQ(demo->Get(0, 0)->brickLight.Get(), nullptr) << "bricks outside the group get no outline";
    demo->HideSelect();
    EXPECT_FALSE(demo->Get(2, 1)->brickLight.Get()->Bottom());
}

TEST_F(HelpDemoTest, ThePageAnimationRunsTheScriptAndStartsAgainEachTimeThePageShows) {
    OpenDemoPage();
    // The clip: Refresh at 0, OpenSelect at 0.9 s, Step2 at 1.8 s, 3.2 s a loop.
    Host().RunFor(0.5);
    EXPECT_EQ(Arrangement(), kStart);
    EXPECT_FALSE(demo->Get(2, 2)->isSelect);
    Host().RunFor(0.6);
    EXPECT_TRUE(demo->Get(2, 2)->isSelect) << "outlined after 0.9 s";
    Host().RunFor(1.5);
    EXPECT_EQ(Arrangement(), kDone) << "merged and refilled after 1.8 s and its moves";
    Host().RunFor(0.9);
    EXPECT_EQ(Arrangement(), kStart) << "the next loop starts from the beginning";
    // Half-way through, the page is left and shown again: the demo starts over.
    Host().RunFor(2.0);
    Tap(UIType::HelpView, "Panel/Arrows/left");
    Tap(UIType::HelpView, "Panel/Arrows/right");
    Host().RunFor(0.2);
    EXPECT_EQ(Arrangement(), kStart);
    EXPECT_FALSE(demo->Get(2, 2)->isSelect);
}

class HelpDemoShots : public HelpDemoTest {
protected:
    HelpDemoShots() {
        Engine().SetRenderingEnabled(true);
        EXPECT_TRUE(engine::SceneManager::Of(Engine()).LoadScene("Home"));
        Frames(1);
    }
    void Capture(const std::string& name) {
        const std::filesystem::path path = std::filesystem::current_path() / "ui-screenshots" / (name + ".png");
        ASSERT_TRUE(frame_.Take(Engine(), path, [this] { Frames(1); })) << path;
        std::cout << "screenshot: " << path.string() << "\n";
    }
    testsupport::FrameCapture frame_;
};

TEST_F(HelpDemoShots, TheDemoAtItsSteps) {
    OpenDemoPage();
    Host().RunFor(0.3);
    Capture("HelpDemo_1_start");
    Host().RunFor(0.7);
    Capture("HelpDemo_2_selected");
    Host().RunFor(0.95);
    Capture("HelpDemo_3_merging");
    Host().RunFor(0.6);
    Capture("HelpDemo_4_refilled");
    EXPECT_EQ(Arrangement(), kDone);
}

}  // namespace
