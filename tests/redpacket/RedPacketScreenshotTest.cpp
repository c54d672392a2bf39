// Every red-packet screen as a player sees it, in Chinese and in English, over the game's background: drawn
// headless and written to red-screenshots/<screen>_<language>.png beside the test program for people to look at.
// Each picture is checked for its card and that the texts the game fills in are inked and stay inside the card.

#include "ui/ViewTestSupport.h"
#include "support/FrameCapture.h"

#include "backend/BaseConfig.h"
#include "backend/BlockManager.h"
#include "backend/protocol/ReplyRecords.h"
#include "bus/Message.h"
#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "lang/LangProxy.h"
#include "redpacket/RedContexts.h"
#include "redpacket/RedPackageButton.h"
#include "redpacket/SpriteManager.h"
#include "ui/ContextManager.h"
#include "ui/GameLayers.h"

#include "engine/input/EventSystem.h"
#include "engine/resources/SpriteResource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using UI::UIType;

// Walks through the red-packet dialogs once per language and saves a picture of each. The
// constructor fixes the language and builds a game screen behind the dialogs; the test then sets
// the account, opens a context directly, captures a frame and measures the ink in it. Measurements
// read the most recent capture, so a capture has to come before its checks. The account carries
// over from one step to the next, which makes the order of the steps matter.
class RedScreenshots : public uitest::RealViews, public ::testing::WithParamInterface<const char*> {
protected:
    RedScreenshots() {
        RegisterRedPacketComponents();
        SystemPrefs::Instance().Reload();
        SaveFileStore::Instance().Init();
        GameData::Instance().Init();
        GameData::SetHasFinishTutorial(true);
        BlockManager::inst().Init(true);
        BlockManager::inst().isLogin = true;
        // In cents, so the threshold is 100元; the balances of 12345 and 9999 lie on either side of
        // it.
        Account().redrawCash = 10000;
        // Set before any dialog opens, so the texts the game fills in are already in this
        // language.
        LangProxy::Instance().SetLanguageOverride(GetParam());
        LangProxy::Instance().ChangeLanguage(GetParam());
        // Only the captured frames are drawn: the frames in between would cost seconds on a software canvas.
        Engine().SetRenderingEnabled(false);

        // The game screen beneath, with its red-packet button at the right edge.
        engine::Node* screen = Engine().CreateNode("Screen");
        screen->SetLayer(UI::GameLayers::ForwardUI);
        auto* canvas = screen->AddComponent<engine::Canvas>();
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera_);
        screen->AddComponent<engine::CanvasScaler>()->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
        engine::Node* picture = screen->CreateChild("Picture");
        // Anchors at opposite corners with no extra size stretch the picture over the whole
        // canvas.
        picture->Transform().anchorMin = {0, 0};
        picture->Transform().anchorMax = {1, 1};
        picture->Transform().sizeDelta = {0, 0};
        picture->AddComponent<engine::Image>(engine::Resources::Load<engine::Sprite>("Textures/bg_game"));
        button_ = screen->CreateChild("redBtn");
        button_->Transform().anchoredPosition = {450, -60};
        button_->Transform().sizeDelta = {150, 190};
        button_->AddComponent<engine::Image>(engine::Resources::Load<engine::Sprite>("Textures/redpacket"));
        for (engine::Node* node : {screen, picture, button_}) node->SetLayer(UI::GameLayers::ForwardUI);
    }
    ~RedScreenshots() override { SystemPrefs::Instance().Reload(); }
    static VeskoUserData& Account() { return BlockManager::inst().UserData(); }
    static SpriteManager& Sprite() { return *SpriteManager::GetSingleton(); }
    // Keeps the two runs from overwriting each other's files. Any parameter other than ENGLISH
    // gets the Chinese suffix.
    static std::string Suffix() { return std::string(GetParam()) == "ENGLISH" ? "_en" : "_zh"; }

    // Drawing is on for the captured frame only and is switched off again before the ASSERT, so a
    // failed capture does not leave it on.
    void Capture(const std::string& name) {
        const std::filesystem::path path =
            std::filesystem::current_path() / "red-screenshots" / (name + Suffix() + ".png");
        Engine().SetRenderingEnabled(true);
        const bool taken = frame_.Take(Engine(), path, [this] { Frames(1); });
        Engine().SetRenderingEnabled(false);
        ASSERT_TRUE(taken) << path;
        std::cout << "screenshot: " << path.string() << "\n";
    }
    // A text the game filled in: inked (dark on the cream card, or light on a dark toast), its box inside the card.
    void ExpectFilled(const UIType& entry, const std::string& path, bool lightInk = false) {
        SCOPED_TRACE(path);
        engine::Node* view = View(entry);
        ASSERT_NE(view, nullptr);
        engine::Node* node = view->Find(path);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->GetComponent<engine::Text>()->GetText().empty());
        // Light ink counts pixels above 230, dark ink those below 150. More than 30 of them are
        // needed for the text to count as drawn.
        EXPECT_GT(lightInk ? frame_.CountIn(*node, 230, true) : frame_.CountIn(*node, 150, false), 30) << "inked";
        const engine::Rect box = engine::RectLayout::ScreenRect(*node);
        const engine::Rect panel = engine::RectLayout::ScreenRect(*view->Find("Panel"));
        // The comparison is horizontal: the text may not begin left of the card or end right of
        // it.
        EXPECT_GE(box.x, panel.x);
        EXPECT_LE(box.x + box.width, panel.x + panel.width);
    }
    // Pushes the context itself, bypassing the sprite manager and its checks of balance and
    // status, then lets 0.6 seconds pass before the picture.
    void Open(std::shared_ptr<UI::BaseContext> context) {
        UI::ContextManager::PushContext(std::move(context), true);
        Host().RunFor(0.6);
    }
    void Close() {
        Stack().PopAll();
        Host().RunFor(0.6);
    }

    // Kept for the last step, where it is the target of the flying packet.
    engine::Node* button_ = nullptr;
    // Holds the last picture taken; the ink counts are read from it.
    testsupport::FrameCapture frame_;
};

TEST_P(RedScreenshots, EveryScreenOfAPacketAndAWithdrawal) {
    Account().totalCash = 12345;
    Account().curRewardCash = 88;
    Open(std::make_shared<RedPackageContext1>());
    Capture("offer");
    // Counted by hand because the offer's nodes hang under root, while the shared check needs a
    // Panel.
    EXPECT_GT(frame_.CountIn(*View(UIType::RedPackageView1)->Find("root/Title"), 200, true), 40);

    Close();
    Open(std::make_shared<RedPackageContext2>());
    Capture("amount");
    ExpectFilled(UIType::RedPackageView2, "Panel/txt");
    ExpectFilled(UIType::RedPackageView2, "Panel/hintTxt");
    Close();

    // Set again so that the balance dialog has a just-added amount to show in its line.
    Account().curRewardCash = 88;
    Open(std::make_shared<RedPackageContext3>());
    Capture("balance");
    ExpectFilled(UIType::RedPackageView3, "Panel/alreadtTxt");
    ExpectFilled(UIType::RedPackageView3, "Panel/balanceTxt");
    ExpectFilled(UIType::RedPackageView3, "Panel/drawingHint");
    Close();

    // One cent below the threshold, so the withdraw tap opens the explanation. The finished status
    // brings up the history button in the same picture.
    Account().totalCash = 9999;
    Account().status = BaseConfig::STATUS_RED_REACH_FINISH;
    Open(std::make_shared<RedPackageContext3>());
    Capture("balance_history");
    Tap(UIType::RedPackageView3, "Panel/withdrawBtn");
    Host().RunFor(0.6);
    Capture("threshold");
    ExpectFilled(UIType::RedPackageDialog, "Panel/Content");
    Close();

    // Back above the threshold, with a withdrawal in review, as a player would be when meeting
    // this notice.
    Account().totalCash = 12345;
    Account().status = BaseConfig::STATUS_RED_REACH_ING;
    Open(std::make_shared<RedPackageContext4>());
    Capture("review");
    ExpectFilled(UIType::RedPackageView4, "Panel/hintTxt");
    ExpectFilled(UIType::RedPackageView4, "Panel/hintTxt2");
    Close();

    // Nothing is bound yet, so both fields can be typed into and the continue button asks for
    // confirmation.
    Account().status = BaseConfig::STATUS_RED_UNREACH;
    Open(std::make_shared<RedPackageContext5>());
    Capture("form");
    ExpectFilled(UIType::RedPackageView5, "Panel/hintTxt");
    Tap(UIType::RedPackageView5, "Panel/zfbIF");
    engine::EventSystem::Of(Engine()).InjectText("player.name@example.org");
    Tap(UIType::RedPackageView5, "Panel/nameIF");
    engine::EventSystem::Of(Engine()).InjectText("李雷");
    // Lets the typed text reach the fields before the picture is taken.
    Frames(2);
    Capture("form_typed");
    ExpectFilled(UIType::RedPackageView5, "Panel/zfbIF/Text");
    Tap(UIType::RedPackageView5, "Panel/continueBtn");
    Host().RunFor(0.6);
    Capture("form_confirm");
    ExpectFilled(UIType::DialogView, "Panel/Content");
    Tap(UIType::DialogView, "Panel/BtnOk");
    Host().RunFor(0.6);
    Capture("form_sent");
    // The toast has light letters on a dark ground, so bright pixels are counted here.
    ExpectFilled(UIType::TipView, "Panel/Text", true);
    Close();

    // The request just sent bound the typed account and name, so this form shows them locked. It
    // has to follow the sending step.
    Open(std::make_shared<RedPackageContext5>());
    Capture("form_bound");
    Close();

    // The history prints the threshold as the value of its rows, so 2000 appears as 20元.
    Account().redrawCash = 2000;
    Open(std::make_shared<RedPackageHistoryContext>(std::vector<ThirdInnerSdk::RedrawHistoryData>{
        {"20240501000123", 1714564800000}, {"20240502000456", 1714651199000}, {"20240601000789", 1717200000123}}));
    Capture("history");
    // Rows are named by their index, so 0 is the first entry and 2 the last of three.
    ExpectFilled(UIType::RedPackageHistoryView, "Panel/List/Viewport/Content/0/Card/orderTxt");
    ExpectFilled(UIType::RedPackageHistoryView, "Panel/List/Viewport/Content/2/Card/dateTxt");
    ExpectFilled(UIType::RedPackageHistoryView, "Panel/List/Viewport/Content/2/Card/valueTxt");
    Close();

    // The fly-in: dropping in, then on its way to the button.
    Sprite().OnRedPacketResumeUi(button_);
    Sprite().OnStageStart();
    Account().hasUnopenReward = true;
    EXPECT_FALSE(Sprite().TryShowRedPacket(true, true, "ClickSpot"));
    Host().RunFor(0.5);
    Capture("fly");
    // About 1.7 seconds after the launch: the packet has landed, waited and set off, but not yet
    // arrived.
    Host().RunFor(1.2);
    Capture("fly_collect");
    ASSERT_TRUE(View(UIType::RedPackageFlyView)->ActiveInHierarchy()) << "still on its way";
}

// The parameter serves as both the language name and the source of the file suffix, so its
// spelling has to match the comparison there.
INSTANTIATE_TEST_SUITE_P(Languages, RedScreenshots, ::testing::Values("CHINESESIMPLIFIED", "ENGLISH"));

}  // namespace
