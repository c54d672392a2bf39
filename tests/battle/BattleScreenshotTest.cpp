// The battle screens as a player sees them, in Chinese and in English: the opponents page, the revenge page, the
// duel, the win and failed dialogs and the history, each drawn headless over the home background and written to
// ui-screenshots/<name>_<language>.png beside the test program; a few pixels show the rows and texts are drawn.

#include "ui/ViewTestSupport.h"
#include "support/FrameCapture.h"

#include "backend/BlockManager.h"
#include "backend/protocol/ReplyRecords.h"
#include "battle/BattleClock.h"
#include "battle/BattleContexts.h"
#include "battle/BattleInfo.h"
#include "battle/BattleManager.h"
#include "battle/BattleScreens.h"
#include "bus/Message.h"
#include "config/SystemPrefs.h"
#include "lang/LangProxy.h"
#include "ui/GameLayers.h"

#include "engine/resources/SpriteResource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"

#include <any>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using namespace ThirdInnerSdk;
using UI::UIType;

// 2026-03-10 12:00:00 UTC.
constexpr int64_t kShotsNowMs = 1773144000000;

// Runs the same walk through the screens once for each language. The parameter is the language
// name handed to LangProxy, and Capture derives the file suffix from it.
class BattleShots : public uitest::RealViews, public ::testing::WithParamInterface<const char*> {
protected:
    BattleShots() {
        RegisterBattleScreenComponents();
        SystemPrefs::Instance().Reload();
        // With the time standing still, the dates and the cool-down in the pictures are the same
        // on every run.
        BattleClock::SetForTests([] { return kShotsNowMs; }, 0);
        BlockManager::inst().Init(true);
        BlockManager::inst().isLogin = true;
        Battles().Init();
        // The battle screens are drawn over this stand-alone canvas. It uses the test's camera and
        // the UI layer, so that it lands in the same picture as the views.
        engine::Node* background = Engine().CreateNode("Background");
        background->SetLayer(UI::GameLayers::ForwardUI);
        auto* canvas = background->AddComponent<engine::Canvas>();
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera_);
        background->AddComponent<engine::CanvasScaler>()->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
        engine::Node* picture = background->CreateChild("Picture");
        picture->SetLayer(UI::GameLayers::ForwardUI);
        // Anchors at opposite corners with no extra size stretch the picture over the whole
        // canvas, whatever its resolution.
        picture->Transform().anchorMin = {0, 0};
        picture->Transform().anchorMax = {1, 1};
        picture->Transform().sizeDelta = {0, 0};
        picture->AddComponent<engine::Image>(engine::Resources::Load<engine::Sprite>("Textures/bg_home"));
        // The override goes in before ChooseLanguage, which settles the language, and both come
        // before the first view opens so that its texts are already in that language.
        LangProxy::Instance().SetLanguageOverride(GetParam());
        LangProxy::Instance().ChooseLanguage();
    }
    ~BattleShots() override {
        BattleClock::SetForTests(nullptr, 0);
        SystemPrefs::Instance().Reload();
    }
    static BattleManager& Battles() { return *BattleManager::GetSingleton(); }

    // Any parameter other than ENGLISH gets the suffix zh, so BattleWinView is written as
    // BattleWinView_en.png or BattleWinView_zh.png.
    void Capture(const std::string& name) {
        const std::string language = std::string(GetParam()) == "ENGLISH" ? "en" : "zh";
        const std::filesystem::path path =
            std::filesystem::current_path() / "ui-screenshots" / (name + "_" + language + ".png");
        // Drawn only for the picture: the frames between need no pixels.
        Engine().SetRenderingEnabled(true);
        // Take steps frames through the callback while rendering is on. The picture stays in
        // frame_, where the pixel counters read it until the next capture.
        ASSERT_TRUE(frame_.Take(Engine(), path, [this] { Frames(1); })) << path;
        Engine().SetRenderingEnabled(false);
        std::cout << "screenshot: " << path.string() << "\n";
    }
    // Looks at the last picture taken, so call Capture first. A missing node gives -1, which fails
    // the comparison with 20 instead of crashing.
    int DarkPixelsIn(const engine::Node* node) const { return node ? frame_.CountIn(*node, 150, false) : -1; }
    int LightPixelsIn(const engine::Node* node) const { return node ? frame_.CountIn(*node, 230, true) : -1; }
    testsupport::FrameCapture frame_;
};

// One continuous session: each screen opens on top of what the steps before left behind, so the
// order of the steps matters.
TEST_P(BattleShots, EveryBattleScreen) {
    BattleInfo& data = Battles().UserData();
    BattleInfos group;
    group.id = "玩家7";
    group.sig = 7;
    group.dayCount = 5;
    group.videoCount = 3;
    const char* names[] = {"小红", "阿强", "Lucky_Star_88", "快乐每一天", "王大锤", "Tom"};
    // The result is i % 2, so odd rows are won and even rows lost; the duels further down pick
    // rows 3 and 4 for that reason. The amounts grow with the row, for example 12345 * 3 = 37035
    // in row 2.
    for (int i = 0; i < 6; ++i) group.list.push_back({names[i], 12345 * (i + 1), 88, i % 2, i < 2});
    data.lastNetInfo = group;
    data.leftBattleCnt = 3;
    data.leftAddCnt = 2;
    // Of the 20 minutes 65 seconds have passed, which leaves 18:55, and the frozen clock keeps it
    // there.
    data.lastAddCntTime = kShotsNowMs - 65 * 1000;  // the video cool-down running

    BattleMainContext::Push(0);
    Host().RunFor(0.5);
    Capture("BattleMainView");
    engine::Node* main = View(UIType::BattleMainView);
    ASSERT_NE(main, nullptr);
    // The threshold is low because the glyphs differ by language and font; it only tells drawn
    // text from an empty area.
    EXPECT_GT(DarkPixelsIn(main->Find("Panel/battleGroup/battleList/Viewport/Content/Item2/txtName")), 20);
    EXPECT_GT(LightPixelsIn(main->Find("Panel/battleGroup/btnAddCnt/addTimeTxt")), 20) << "the cool-down is drawn";

    HistoryInfos revenge;
    // Rows 0 and 1 are fought back, one lost and one won, while rows 2 and 3 still offer the
    // button, so a single picture holds all three states.
    for (int i = 0; i < 4; ++i)
        revenge.list.push_back({i < 2 ? BattleDefine::TYPE_FIGHT_BACK : BattleDefine::TYPE_DELETED, 150 * (i + 1),
                                kShotsNowMs - i * 3600000LL, names[i + 1], i % 2, 100});
    Tap(UIType::BattleMainView, "Panel/Tabs/tgRevenge");
    UI::Message::Send(OPERATION::REVENGE_INFOS, std::any(revenge));
    Host().RunFor(0.2);
    Capture("BattleMainView_revenge");
    EXPECT_GT(DarkPixelsIn(main->Find("Panel/historyGroup/recordList/Viewport/Content/Item3/txtTime")), 20);

    BattleGameContext::Push(group.list[3]);  // a rob the backend lets succeed
    Host().RunFor(0.5);
    Capture("BattleGameView");
    engine::Node* duel = View(UIType::BattleGameView);
    ASSERT_NE(duel, nullptr);
    EXPECT_GT(LightPixelsIn(duel->Find("Panel/btnPause/Label")), 20);

    Tap(UIType::BattleGameView, "Panel/btnPause");
    // One second covers the half-second delay before the result as well as the opening of the
    // dialog.
    Host().RunFor(1.0);
    Capture("BattleWinView");
    ASSERT_NE(View(UIType::BattleWinView), nullptr);
    EXPECT_GT(DarkPixelsIn(View(UIType::BattleWinView)->Find("Panel/Content")), 20);
    // The result has to be acknowledged before the next duel is pushed, or the dialog would stay
    // on the stack beneath it.
    Tap(UIType::BattleWinView, "Panel/BtnOk");
    Host().RunFor(0.5);

    // Row 4 has result 4 % 2 = 0, the lost duel that leads to the failed dialog.
    BattleGameContext::Push(group.list[4]);
    Host().RunFor(0.3);
    Tap(UIType::BattleGameView, "Panel/btnPause");
    Host().RunFor(1.0);
    Capture("BattleFailedView");
    Tap(UIType::BattleFailedView, "Panel/BtnOk");
    Host().RunFor(0.5);

    HistoryInfos history;
    history.totalBattle = 12;
    // The entries lie one day apart. There are seven entries and six names, so i % 6 gives the
    // last entry the first name again.
    for (int i = 0; i < 7; ++i) history.list.push_back({0, 88 * (i + 1), kShotsNowMs - i * 86400000LL, names[i % 6], 0, 0});
    // The same history is both held by the manager and broadcast once the view is open.
    Battles().battleHistorys = history;
    BattleHistoryContext::Push();
    Host().RunFor(0.2);
    UI::Message::Send(OPERATION::BATTLE_HISTORY, std::any(history));
    Host().RunFor(0.3);
    Capture("BattleHistoryView");
    engine::Node* past = View(UIType::BattleHistoryView);
    ASSERT_NE(past, nullptr);
    EXPECT_GT(DarkPixelsIn(past->Find("Panel/historyTxt")), 20);
}

INSTANTIATE_TEST_SUITE_P(Languages, BattleShots, ::testing::Values("CHINESESIMPLIFIED", "ENGLISH"));

}  // namespace
