// The red-packet dialogs with the game's own templates: the offer (free first, a video later), the amount with
// its withdrawal hint, keeping it, and the balance dialog's line, scale and tint. Replies are broadcast as the
// transport would deliver them.

#include "ui/AdStandInSupport.h"
#include "ui/ViewTestSupport.h"

#include "backend/BaseConfig.h"
#include "backend/BlockManager.h"
#include "backend/protocol/ReplyRecords.h"
#include "bus/Message.h"
#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "redpacket/RedPackageButton.h"
#include "redpacket/RedPackageViews.h"
#include "redpacket/SpriteManager.h"
#include "ui/DialogView.h"

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <any>
#include <string>

namespace {

using ThirdInnerSdk::BaseResponseInfo;
using ThirdInnerSdk::OPERATION;
using UI::UIType;

class RedPacketScreens : public uitest::RealViews {
protected:
    RedPacketScreens() {
        RegisterRedPacketComponents();
        SystemPrefs::Instance().Reload();
        SaveFileStore::Instance().Init();
        GameData::Instance().Init();
        GameData::SetHasFinishTutorial(true);
        BlockManager::inst().Init(true);  // no backend root: requests are not sent, replies are broadcast here
        BlockManager::inst().isLogin = true;
        Account().redrawCash = 100;
    }
    ~RedPacketScreens() override { SystemPrefs::Instance().Reload(); }
    static VeskoUserData& Account() { return BlockManager::inst().UserData(); }
    static SpriteManager& Sprite() { return *SpriteManager::GetSingleton(); }
    engine::LogCapture log;

    std::string TextAt(const UIType& entry, const std::string& path) {
        engine::Node* node = View(entry) ? View(entry)->Find(path) : nullptr;
        auto* text = node ? node->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "<no text at " + path + ">";
    }
    bool Shown(const UIType& entry, const std::string& path) {
        engine::Node* node = View(entry) ? View(entry)->Find(path) : nullptr;
        return node && node->ActiveInHierarchy();
    }
    void Offer() {
        ASSERT_TRUE(Sprite().TryShowRedPacket(true, false, "ClickRedBtn"));
        Frames(60);
        ASSERT_TRUE(Shown(UIType::RedPackageView1, "root/openRedPackageBtn"));
    }
    std::string OpenSource() {
        const auto sent = Events("RED_OPEN_SEND");
        return sent.empty() ? "<none>" : sent.back().params.at("source");
    }
    void Reply(int total, int credit) {
        UI::Message::Send(OPERATION::QUERY_REWARD, std::any(BaseResponseInfo{total, credit, 0, ""}));
        Frames(60);
    }
};

TEST_F(RedPacketScreens, TheFirstPacketIsFreeAndItsAmountIsKeptIntoTheBalance) {
    GameData::SetHasFreeRedPack(true);
    Account().totalCash = 1000;
    Offer();
    EXPECT_TRUE(Account().hasUnopenReward) << "offered and not yet opened";
    Tap(UIType::RedPackageView1, "root/openRedPackageBtn");
    EXPECT_EQ(OpenSource(), "ClickOpen_Free");
    EXPECT_FALSE(GameData::HasFreeRedPack()) << "the free packet is used by the first opening";

    Reply(1000, 88);
    ASSERT_TRUE(Shown(UIType::RedPackageView2, "Panel/okBtn"));
    EXPECT_FALSE(Shown(UIType::RedPackageView1, "root")) << "the offer closed";
    EXPECT_EQ(TextAt(UIType::RedPackageView2, "Panel/txt"), "0.88元");
    EXPECT_EQ(TextAt(UIType::RedPackageView2, "Panel/hintTxt"), "余额满1.00元可提现");

    log.Clear();
    Tap(UIType::RedPackageView2, "Panel/okBtn");
    EXPECT_EQ(Account().totalCash, 1088) << "credited at once";
    EXPECT_TRUE(log.Contains("Android OnRedPacketRefreshAmount! 10.88元")) << "the button's balance follows";
    Frames(30);
    ASSERT_TRUE(Shown(UIType::RedPackageView3, "Panel/continueBtn"));
    EXPECT_TRUE(Shown(UIType::RedPackageView3, "Panel/alreadtTxt"));
    EXPECT_EQ(TextAt(UIType::RedPackageView3, "Panel/alreadtTxt"), "0.88元已存入");
    EXPECT_EQ(TextAt(UIType::RedPackageView3, "Panel/balanceTxt"), "10.88元");
    EXPECT_FLOAT_EQ(View(UIType::RedPackageView3)->Find("Panel/balanceTxt")->Transform().localScale.x, 1.0f);

    // Reopened after keeping: nothing was just added, so no line and the balance larger.
    Tap(UIType::RedPackageView3, "Panel/continueBtn");
    Frames(30);
    EXPECT_EQ(Account().curRewardCash, 0);
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    EXPECT_FALSE(Shown(UIType::RedPackageView3, "Panel/alreadtTxt"));
    EXPECT_FLOAT_EQ(View(UIType::RedPackageView3)->Find("Panel/balanceTxt")->Transform().localScale.x, 1.3f);
}

TEST_F(RedPacketScreens, LaterPacketsNeedAVideoAndClosingUnopenedKeepsTheButtonAnimating) {
    GameData::SetHasFreeRedPack(false);
    Offer();
    Tap(UIType::RedPackageView1, "root/openRedPackageBtn");
    EXPECT_EQ(OpenSource(), "<none>") << "no video ready: nothing is asked for";
    EXPECT_TRUE(Shown(UIType::RedPackageView1, "root/openRedPackageBtn")) << "the offer stays";

    Tap(UIType::RedPackageView1, "root/closeBtn");
    Frames(60);
    EXPECT_TRUE(Sprite().ButtonAnimating()) << "the waiting packet shows on the button";
    EXPECT_TRUE(Account().hasUnopenReward);

    // A video ready on the desktop's simulated network, paying at once.
    uitest::TestAds ads;
    std::vector<std::string> shown;
    ads.Layer().SetObserver([&shown](const std::string& event) {
        if (event == "+AdRewardVideo") shown.push_back(event);
    });
    Frames(5);
    Offer();
    Tap(UIType::RedPackageView1, "root/openRedPackageBtn");
    EXPECT_EQ(shown.size(), 1u) << "a video";
    EXPECT_EQ(OpenSource(), "ClickOpen_AD");
    Frames(5);
    ads.Layer().CloseRewardVideo();  // the player closes the finished video

    // A lost reply closes the offer; a second offer's reply runs only its own handler.
    UI::Message::Send(OPERATION::QUERY_REWARD, nullptr);
    Frames(60);
    EXPECT_FALSE(Shown(UIType::RedPackageView1, "root"));
    EXPECT_FALSE(Shown(UIType::RedPackageView2, "Panel"));
    Frames(5);  // the next video loads
    Offer();
    Tap(UIType::RedPackageView1, "root/openRedPackageBtn");
    Reply(500, 20);
    EXPECT_EQ(Events("RED_OPEN_FINISH").size(), 1u) << "one opening finished, once";
}

TEST_F(RedPacketScreens, BelowTheThresholdTheWithdrawButtonIsTintedAndSaysHowMuchIsNeeded) {
    Account().totalCash = 99;
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    const auto* view = View(UIType::RedPackageView3)->GetComponent<RedPackageView3>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->withdrawImg.Get()->GetColor(), view->noColor);
    Tap(UIType::RedPackageView3, "Panel/withdrawBtn");
    Frames(30);
    ASSERT_NE(View(UIType::RedPackageDialog), nullptr);
    EXPECT_EQ(TextAt(UIType::RedPackageDialog, "Panel/Content"), "红包余额达到1.00元方可提现");

    Stack().PopAll();
    Frames(30);
    Account().totalCash = 100;
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    EXPECT_EQ(view->withdrawImg.Get()->GetColor(), view->defaultColor) << "exactly at the threshold";
}

}  // namespace

namespace {

TEST_F(RedPacketScreens, AtTheThresholdAWithdrawalUnderReviewShowsTheReviewNotice) {
    Account().totalCash = 100;
    Account().status = BaseConfig::STATUS_RED_REACH_ING;
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    Tap(UIType::RedPackageView3, "Panel/withdrawBtn");
    Frames(30);
    EXPECT_FALSE(Shown(UIType::RedPackageView3, "Panel"));
    ASSERT_TRUE(Shown(UIType::RedPackageView4, "Panel/continueBtn"));
    EXPECT_FALSE(Shown(UIType::RedPackageView4, "Panel/alreadtTxt"));
    EXPECT_EQ(TextAt(UIType::RedPackageView4, "Panel/hintTxt"), "余额满1元可提现");
    EXPECT_EQ(TextAt(UIType::RedPackageView4, "Panel/hintTxt2"),
              "你有一笔1元提现正在审核处理中，若账号有误请联系support@vantle-puzzle.example");
}

}  // namespace
