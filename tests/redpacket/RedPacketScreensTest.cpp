// The red-packet dialogs with the game's own templates: the offer (free first, a video later), the amount with
// its withdrawal hint, keeping it, and the balance dialog's line, scale and tint. Replies are broadcast as the
// transport would deliver them.

#include "ui/AdStandInSupport.h"
#include "ui/ViewTestSupport.h"

#include "backend/BaseConfig.h"
#include "backend/BlockManager.h"
#include "backend/protocol/ReplyRecords.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "redpacket/RedPackageButton.h"
#include "redpacket/RedPackageViews.h"
#include "redpacket/SpriteManager.h"
#include "ui/DialogView.h"

#include "redpacket/RedContexts.h"
#include "ui/GameLayers.h"

#include "engine/core/Log.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace {

using ThirdInnerSdk::BaseResponseInfo;
using ThirdInnerSdk::OPERATION;
using UI::UIType;

// Drives the red-packet dialogs with simulated taps and frames and no backend: a test sets the
// shared account, asks the sprite manager for a packet, taps buttons, then broadcasts the reply
// itself and reads the views back. The account, prefs and game data are process-wide singletons,
// so a test sets the values it depends on before it opens a dialog. A second fixture built on this
// one types into the withdrawal form and records toasts and play-state messages. Amounts are whole
// cents: 100 is shown as 1.00元 or 1元.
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
        // The withdrawal threshold in cents. Balances in the tests are chosen around it: 99 is
        // refused and 100 passes.
        Account().redrawCash = 100;
    }
    // The prefs singleton outlives the fixture, so it is reloaded at both ends of a test.
    ~RedPacketScreens() override { SystemPrefs::Instance().Reload(); }
    static VeskoUserData& Account() { return BlockManager::inst().UserData(); }
    static SpriteManager& Sprite() { return *SpriteManager::GetSingleton(); }
    // A member is built before the constructor body runs, so the setup's own output is captured
    // too. A test that looks for one particular line clears the log first.
    engine::LogCapture log;

    // A missing view, node or text component yields a placeholder naming the path, so a failed
    // comparison says what was not found instead of crashing on null.
    std::string TextAt(const UIType& entry, const std::string& path) {
        engine::Node* node = View(entry) ? View(entry)->Find(path) : nullptr;
        auto* text = node ? node->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "<no text at " + path + ">";
    }
    // Asks for the state in the hierarchy, so an active node under a hidden parent counts as not
    // shown. A view that was never created and a path that does not exist also give false.
    bool Shown(const UIType& entry, const std::string& path) {
        engine::Node* node = View(entry) ? View(entry)->Find(path) : nullptr;
        return node && node->ActiveInHierarchy();
    }
    // An ASSERT in a helper returns from the helper only; the calling test goes on after a failed
    // offer.
    void Offer() {
        // The two flags choose the path: true, false opens the offer; false, false opens the
        // balance; true, true sends the packet flying to the button and returns false.
        ASSERT_TRUE(Sprite().TryShowRedPacket(true, false, "ClickRedBtn"));
        Frames(60);
        ASSERT_TRUE(Shown(UIType::RedPackageView1, "root/openRedPackageBtn"));
    }
    // The source of the latest opening request. The placeholder for an empty list lets a test
    // state that nothing was requested.
    std::string OpenSource() {
        const auto sent = Events("RED_OPEN_SEND");
        return sent.empty() ? "<none>" : sent.back().params.at("source");
    }
    // Stands in for the backend's answer: the balance before the credit, then the credit, both in
    // cents. The second of frames afterwards gives the offer time to close and the amount dialog
    // time to open.
    void Reply(int total, int credit) {
        UI::Message::Send(OPERATION::QUERY_REWARD, std::any(BaseResponseInfo{total, credit, 0, ""}));
        Frames(60);
    }
};

// Follows one packet through its three dialogs: 1000 in the account plus a credit of 88 gives
// 1088, shown as 10.88元 both on the button and in the balance dialog.
TEST_F(RedPacketScreens, TheFirstPacketIsFreeAndItsAmountIsKeptIntoTheBalance) {
    GameData::SetHasFreeRedPack(true);
    Account().totalCash = 1000;
    Offer();
    EXPECT_TRUE(Account().hasUnopenReward) << "offered and not yet opened";
    Tap(UIType::RedPackageView1, "root/openRedPackageBtn");
    EXPECT_EQ(OpenSource(), "ClickOpen_Free");
    EXPECT_FALSE(GameData::HasFreeRedPack()) << "the free packet is used by the first opening";

    // The credit is only displayed at this point. The balance moves to 1088 with the tap on the ok
    // button below.
    Reply(1000, 88);
    ASSERT_TRUE(Shown(UIType::RedPackageView2, "Panel/okBtn"));
    EXPECT_FALSE(Shown(UIType::RedPackageView1, "root")) << "the offer closed";
    EXPECT_EQ(TextAt(UIType::RedPackageView2, "Panel/txt"), "0.88元");
    // The hint is the threshold of 100 cents, not a figure from the reply.
    EXPECT_EQ(TextAt(UIType::RedPackageView2, "Panel/hintTxt"), "余额满1.00元可提现");

    // Cleared so that the balance line found below can only come from this tap.
    log.Clear();
    Tap(UIType::RedPackageView2, "Panel/okBtn");
    EXPECT_EQ(Account().totalCash, 1088) << "credited at once";
    EXPECT_TRUE(log.Contains("Android OnRedPacketRefreshAmount! 10.88元")) << "the button's balance follows";
    Frames(30);
    ASSERT_TRUE(Shown(UIType::RedPackageView3, "Panel/continueBtn"));
    EXPECT_TRUE(Shown(UIType::RedPackageView3, "Panel/alreadtTxt"));
    EXPECT_EQ(TextAt(UIType::RedPackageView3, "Panel/alreadtTxt"), "0.88元已存入");
    EXPECT_EQ(TextAt(UIType::RedPackageView3, "Panel/balanceTxt"), "10.88元");
    // The balance keeps its normal size while the line about the added amount is shown; without
    // that line it is drawn at 1.3.
    EXPECT_FLOAT_EQ(View(UIType::RedPackageView3)->Find("Panel/balanceTxt")->Transform().localScale.x, 1.0f);

    // Reopened after keeping: nothing was just added, so no line and the balance larger.
    Tap(UIType::RedPackageView3, "Panel/continueBtn");
    Frames(30);
    // The amount just added is back to zero, which is the state the reopened dialog is checked in.
    EXPECT_EQ(Account().curRewardCash, 0);
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    EXPECT_FALSE(Shown(UIType::RedPackageView3, "Panel/alreadtTxt"));
    EXPECT_FLOAT_EQ(View(UIType::RedPackageView3)->Find("Panel/balanceTxt")->Transform().localScale.x, 1.3f);
}

// Covers the paid path in order: no video ready, closing unopened, a video with a lost reply, then
// a video with a good reply.
TEST_F(RedPacketScreens, LaterPacketsNeedAVideoAndClosingUnopenedKeepsTheButtonAnimating) {
    GameData::SetHasFreeRedPack(false);
    Offer();
    Tap(UIType::RedPackageView1, "root/openRedPackageBtn");
    // The request event is sent only once a video can play, so a refused tap leaves no trace in
    // the events.
    EXPECT_EQ(OpenSource(), "<none>") << "no video ready: nothing is asked for";
    EXPECT_TRUE(Shown(UIType::RedPackageView1, "root/openRedPackageBtn")) << "the offer stays";

    Tap(UIType::RedPackageView1, "root/closeBtn");
    Frames(60);
    EXPECT_TRUE(Sprite().ButtonAnimating()) << "the waiting packet shows on the button";
    EXPECT_TRUE(Account().hasUnopenReward);

    // A video ready on the desktop's simulated network, paying at once.
    uitest::TestAds ads;
    std::vector<std::string> shown;
    // The ad layer reports other events as well; only the start of a reward video is counted.
    ads.Layer().SetObserver([&shown](const std::string& event) {
        if (event == "+AdRewardVideo") shown.push_back(event);
    });
    // Gives the simulated network a few frames to have a video ready before the tap.
    Frames(5);
    Offer();
    Tap(UIType::RedPackageView1, "root/openRedPackageBtn");
    EXPECT_EQ(shown.size(), 1u) << "a video";
    // The request is already out while the video is still open; the source tells a paid opening
    // from a free one.
    EXPECT_EQ(OpenSource(), "ClickOpen_AD");
    Frames(5);
    ads.Layer().CloseRewardVideo();  // the player closes the finished video

    // A lost reply closes the offer; a second offer's reply runs only its own handler.
    UI::Message::Send(OPERATION::QUERY_REWARD, nullptr);
    // The null payload holds no response record, which is how a failed request reaches the
    // dialogs.
    Frames(60);
    EXPECT_FALSE(Shown(UIType::RedPackageView1, "root"));
    EXPECT_FALSE(Shown(UIType::RedPackageView2, "Panel"));
    Frames(5);  // the next video loads
    Offer();
    Tap(UIType::RedPackageView1, "root/openRedPackageBtn");
    Reply(500, 20);
    // The lost reply counted as no finish. Had the first offer's listener survived it, this reply
    // would have been handled twice and the count would be 2.
    EXPECT_EQ(Events("RED_OPEN_FINISH").size(), 1u) << "one opening finished, once";
}

// Checks both sides of the limit: 99 gets the tint and the explaining dialog, 100 gets the normal
// colour.
TEST_F(RedPacketScreens, BelowTheThresholdTheWithdrawButtonIsTintedAndSaysHowMuchIsNeeded) {
    Account().totalCash = 99;
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    // This pointer is read again after the dialog has been closed and reopened, so the test relies
    // on the view object being reused rather than rebuilt.
    const auto* view = View(UIType::RedPackageView3)->GetComponent<RedPackageView3>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->withdrawImg.Get()->GetColor(), view->noColor);
    Tap(UIType::RedPackageView3, "Panel/withdrawBtn");
    Frames(30);
    ASSERT_NE(View(UIType::RedPackageDialog), nullptr);
    EXPECT_EQ(TextAt(UIType::RedPackageDialog, "Panel/Content"), "红包余额达到1.00元方可提现");

    // Removes the explanation and the balance dialog together, so the balance is opened afresh and
    // picks its colour from the new total.
    Stack().PopAll();
    Frames(30);
    Account().totalCash = 100;
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    EXPECT_EQ(view->withdrawImg.Get()->GetColor(), view->defaultColor) << "exactly at the threshold";
}

}  // namespace

namespace {

// The balance is high enough, so the status alone decides: a withdrawal in review leads to the
// notice in place of the form.
TEST_F(RedPacketScreens, AtTheThresholdAWithdrawalUnderReviewShowsTheReviewNotice) {
    Account().totalCash = 100;
    Account().status = BaseConfig::STATUS_RED_REACH_ING;
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    Tap(UIType::RedPackageView3, "Panel/withdrawBtn");
    Frames(30);
    // The notice replaces the balance dialog instead of lying on top of it.
    EXPECT_FALSE(Shown(UIType::RedPackageView3, "Panel"));
    ASSERT_TRUE(Shown(UIType::RedPackageView4, "Panel/continueBtn"));
    EXPECT_FALSE(Shown(UIType::RedPackageView4, "Panel/alreadtTxt"));
    // This screen writes the threshold without decimals, 1元, where the amount dialog writes 1.00元.
    EXPECT_EQ(TextAt(UIType::RedPackageView4, "Panel/hintTxt"), "余额满1元可提现");
    EXPECT_EQ(TextAt(UIType::RedPackageView4, "Panel/hintTxt2"),
              "你有一笔1元提现正在审核处理中，若账号有误请联系support@vantle-puzzle.example");
}

}  // namespace

namespace {

using ThirdInnerSdk::RedrawHistoryData;

// The withdrawal form, the history and the fly-in.
class Withdrawal : public RedPacketScreens {
protected:
    Withdrawal() {
        // Exactly the threshold, the smallest balance that lets the withdraw button lead on to the
        // form.
        Account().totalCash = 100;
        // Subscribed for the whole test, to note which toast is up at the moment a reply arrives.
        redraws = UI::Message::AddListener(OPERATION::PERFORM_REDRAW, {this, &Withdrawal::OnRedraw});
    }
    // Members are destroyed in reverse order, so the string and the vector the handlers write to
    // would go before the subscriptions. Releasing here ends delivery while both still exist.
    ~Withdrawal() override {
        redraws.Release();
        plays.Release();
    }

public:
    // Takes no notice of the payload, so a lost reply is recorded like a good one.
    void OnRedraw(const std::any&) { tipAtReply = Tip(); }
    // Has to be public: the test bodies are subclasses, and C++ does not let them form a pointer
    // to a protected member through the base class name. Payloads of another type are skipped.
    void OnPlayState(const std::any& payload) {
        if (const auto* sub = std::any_cast<UI::MsgSubType>(&payload)) states.push_back(*sub);
    }

protected:
    std::string Tip() {
        return Shown(UIType::TipView, "Panel") ? TextAt(UIType::TipView, "Panel/Text") : "<no toast>";
    }
    // Takes the path from the view's root, such as Panel/zfbIF, while Type takes the bare field
    // name. Null when the form has no such field or is not there.
    engine::InputField* Field(const char* name) {
        engine::Node* node = View(UIType::RedPackageView5) ? View(UIType::RedPackageView5)->Find(name) : nullptr;
        return node ? node->GetComponent<engine::InputField>() : nullptr;
    }
    // Taps the field and types into it, as a player does.
    void Type(const char* field, const std::string& text) {
        // An empty text means the field is left alone, without even a tap, so it gets no focus.
        // The case table uses this for missing input and for locked fields.
        if (text.empty()) return;
        Tap(UIType::RedPackageView5, std::string("Panel/") + field);
        // Injected text goes to the field that has the focus, so the tap has to come first.
        engine::EventSystem::Of(Engine()).InjectText(text);
        Frames(2);
    }
    // Works only with a balance at or above the threshold and no withdrawal in review; otherwise
    // the same button leads to the explanation or to the review notice.
    void OpenForm() {
        ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
        Frames(30);
        Tap(UIType::RedPackageView3, "Panel/withdrawBtn");
        Frames(30);
        ASSERT_TRUE(Shown(UIType::RedPackageView5, "Panel/continueBtn"));
    }

    UI::Subscription redraws;
    UI::Subscription plays;
    std::vector<UI::MsgSubType> states;
    // Stays like this until a reply is broadcast, which tells a reply without a toast from no
    // reply at all.
    std::string tipAtReply = "<no reply>";
};

// The table runs from refused input to accepted input: a missing name or account gives a toast and
// keeps the form, while new bindings ask once and complete ones go straight through.
TEST_F(Withdrawal, TheFormChecksNameThenAccountThenAsksOnlyBeforeBindingForGood) {
    const std::string firstBinding = "一台手机只可绑定一个支付宝账号，绑定之后不可更改，请确认是否正确。";
    const std::string nameBinding = "提现账号姓名绑定后不可更改，请确认是否正确。";
    struct Case {
        const char* what;
        const char* boundAccount;
        const char* boundName;
        const char* typedAccount;
        const char* typedName;
        std::string tip;     // the toast after the tap
        std::string asked;   // the confirmation's text, "" for none
    } cases[] = {
        {"no name", "", "", "pay@example.org", "", "请输入姓名", ""},
        {"no account", "", "", "", "李雷", "请输入支付宝账号", ""},
        {"nothing bound yet", "", "", "pay@example.org", "李雷", "提现成功,正在审核中", firstBinding},
        {"account and name bound", "pay@example.org", "李雷", "", "", "提现成功,正在审核中", ""},
        {"account bound, no name", "pay@example.org", "", "", "李雷", "提现成功,正在审核中", nameBinding},
    };
    // The account is shared by the cases, so each pass puts back what an earlier one bound or
    // changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Account().alipay = c.boundAccount;
        Account().name = c.boundName;
        Account().phoneNumber.clear();
        // A successful case leaves the status in review, and the withdraw button would then open
        // the notice instead of the form.
        Account().status = BaseConfig::STATUS_RED_UNREACH;
        Account().totalCash = 100;  // the last case's reply took the withdrawal from it
        // Makes the count of sent requests below apply to this case alone.
        ClearEvents();
        tipAtReply = "<no reply>";
        OpenForm();
        EXPECT_EQ(TextAt(UIType::RedPackageView5, "Panel/hintTxt"), "恭喜提现1元");
        EXPECT_EQ(Field("Panel/zfbIF")->GetText(), c.boundAccount);
        EXPECT_EQ(Field("Panel/zfbIF")->IsInteractable(), std::string(c.boundAccount).empty()) << "bound is locked";
        EXPECT_EQ(Field("Panel/nameIF")->IsInteractable(), std::string(c.boundName).empty()) << "bound is locked";
        Type("zfbIF", c.typedAccount);
        Type("nameIF", c.typedName);
        Tap(UIType::RedPackageView5, "Panel/continueBtn");
        Frames(30);

        // The success toast marks the cases in which a request must go out and the form must
        // close.
        const bool checked = c.tip == "提现成功,正在审核中";
        // The question depends on what is newly bound: a new account asks about account and name
        // together, a new name alone asks about the name, and nothing new asks nothing.
        if (!c.asked.empty()) {
            ASSERT_TRUE(Shown(UIType::DialogView, "Panel/BtnOk"));
            EXPECT_EQ(TextAt(UIType::DialogView, "Panel/Content"), c.asked);
            EXPECT_TRUE(Events("RED_REDRAW_SEND").empty()) << "nothing is sent before the confirmation";
            Tap(UIType::DialogView, "Panel/BtnOk");
            Frames(30);
        } else {
            EXPECT_FALSE(Shown(UIType::DialogView, "Panel")) << "no confirmation";
        }
        EXPECT_EQ(Tip(), c.tip);
        EXPECT_EQ(Shown(UIType::RedPackageView5, "Panel"), !checked) << "the form closes once sent";
        EXPECT_EQ(Events("RED_REDRAW_SEND").size(), checked ? 1u : 0u);
        if (checked) {
            // Whether typed now or bound before, the three accepted cases end with the same
            // account and name.
            EXPECT_EQ(Account().alipay, "pay@example.org");
            EXPECT_EQ(Account().name, "李雷");
            EXPECT_EQ(Account().phoneNumber, "") << "the telephone may stay empty";
            // The backend's answer comes later; the toast was there first.
            UI::Message::Send(OPERATION::PERFORM_REDRAW, std::any(BaseResponseInfo{150, 0, 1, ""}));
            // Read straight after the broadcast with no frame in between, so listeners run inside
            // the send itself.
            EXPECT_EQ(tipAtReply, "提现成功,正在审核中");
            EXPECT_EQ(Account().status, BaseConfig::STATUS_RED_REACH_ING);
        }
        Stack().PopAll();
        Frames(30);
    }
    // Under review now, with enough left for another: the next withdraw shows the review notice.
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    Tap(UIType::RedPackageView3, "Panel/withdrawBtn");
    Frames(30);
    EXPECT_TRUE(Shown(UIType::RedPackageView4, "Panel/continueBtn"));
    EXPECT_FALSE(Shown(UIType::RedPackageView5, "Panel"));
}

// A reply lost on the way: what was typed stays bound, the status stays, play goes on, nobody waits for it.
TEST_F(Withdrawal, ALostReplyKeepsTheBoundAccountAndNothingWaits) {
    Sprite().OnStageStart();
    OpenForm();
    Type("zfbIF", "pay@example.org");
    Type("nameIF", "李雷");
    // Opening the form may have changed the play state. Listening starts after that, so the
    // recorded messages belong to the sending and closing.
    states.clear();
    plays = UI::Message::AddListener(UI::MsgType::GAME_PLAY_STATE, {this, &Withdrawal::OnPlayState});
    Tap(UIType::RedPackageView5, "Panel/continueBtn");
    Frames(30);
    Tap(UIType::DialogView, "Panel/BtnOk");
    Frames(30);
    UI::Message::Send(OPERATION::PERFORM_REDRAW, nullptr);
    Frames(30);
    // Only an answer from the backend puts the withdrawal in review, so the player can ask again.
    EXPECT_EQ(Account().status, BaseConfig::STATUS_RED_UNREACH);
    EXPECT_EQ(Account().totalCash, 100) << "the server decides the balance, not a lost reply";
    EXPECT_EQ(Account().alipay, "pay@example.org");
    EXPECT_EQ(Stack().GetCount(), 1) << "only the toast is left";
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), UI::MsgSubType::GAME_RESUME) << "play resumed when the form closed";
    // Asked again, the form shows the account locked and sends without a second question about it.
    OpenForm();
    EXPECT_FALSE(Field("Panel/zfbIF")->IsInteractable());
    EXPECT_FALSE(Field("Panel/nameIF")->IsInteractable());
    Tap(UIType::RedPackageView5, "Panel/continueBtn");
    Frames(30);
    EXPECT_FALSE(Shown(UIType::DialogView, "Panel"));
    // The events were not cleared in between: one request before the lost reply and one now.
    EXPECT_EQ(Events("RED_REDRAW_SEND").size(), 2u);
}

// With account and name both bound, the telephone is the only field left to type into.
TEST_F(Withdrawal, ABoundNameCannotBeTypedOver) {
    Account().alipay = "pay@example.org";
    Account().name = "李雷";
    OpenForm();
    Tap(UIType::RedPackageView5, "Panel/nameIF");
    engine::EventSystem::Of(Engine()).InjectText("韩梅梅");
    Frames(2);
    EXPECT_EQ(Field("Panel/nameIF")->GetText(), "李雷");
    EXPECT_FALSE(Field("Panel/nameIF")->IsFocused());
    // Also shows that injected text does arrive, so the unchanged name above is due to the lock
    // and not to lost input.
    Type("contactIF", "13800000000");
    EXPECT_EQ(Field("Panel/contactIF")->GetText(), "13800000000") << "an empty telephone can still be typed";
}

TEST_F(Withdrawal, TheHistoryHasOneRowPerEntryShownFromTheBalanceAfterAFinishedWithdrawal) {
    // Only two states show the history button: a finished withdrawal, and a new one in review
    // after a finished one.
    struct Case {
        int status;
        bool button;
    } cases[] = {{BaseConfig::STATUS_RED_UNREACH, false}, {BaseConfig::STATUS_RED_REACH_ING, false},
                 {BaseConfig::STATUS_RED_REACH_FINISH, true}, {BaseConfig::STATUS_RED_REACH_ERROR, false},
                 {BaseConfig::STATUS_RED_REACH_ING_AGAIN, true}};
    for (const Case& c : cases) {
        Account().status = c.status;
        ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
        Frames(30);
        EXPECT_EQ(Shown(UIType::RedPackageView3, "Panel/historyBtn"), c.button) << "status " << c.status;
        Stack().PopAll();
        Frames(30);
    }

    // The loop's last case left a status that shows the history button, which the next tap needs.
    ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
    Frames(30);
    // A lost reply: no list, and nobody listens any more.
    Tap(UIType::RedPackageView3, "Panel/historyBtn");
    UI::Message::Send(OPERATION::REDRAW_HISTORY, nullptr);
    Frames(30);
    EXPECT_FALSE(Shown(UIType::RedPackageHistoryView, "Panel"));
    // The listener is given up on a lost reply too; if it stayed, the next answer would be handled
    // twice.
    EXPECT_EQ(UI::Message::ListenerCount(OPERATION::REDRAW_HISTORY), 0u);

    // 2024-05-01 12:00:00 UTC and two later ones, in the order the backend lists them.
    const std::vector<RedrawHistoryData> three = {
        {"R1001", 1714564800000}, {"R1002", 1714651199000}, {"R1003", 1717200000123}};
    Tap(UIType::RedPackageView3, "Panel/historyBtn");
    UI::Message::Send(OPERATION::REDRAW_HISTORY, std::any(three));
    Frames(40);
    ASSERT_TRUE(Shown(UIType::RedPackageHistoryView, "Panel"));
    engine::Node* content = View(UIType::RedPackageHistoryView)->Find("Panel/List/Viewport/Content");
    ASSERT_NE(content, nullptr);
    // Looks the rows up anew at each call and counts only active ones, so a hidden child of the
    // list is not taken for an entry.
    const auto rows = [&] {
        std::vector<engine::Node*> shown;
        for (engine::Node* row : content->Children())
            if (row->ActiveSelf()) shown.push_back(row);
        return shown;
    };
    // An ASSERT, because the loop below indexes three rows.
    ASSERT_EQ(rows().size(), 3u);
    // Times are in milliseconds and shown in UTC. The second is 86399 seconds after the first, one
    // second short of a day; the third has 123 ms that are dropped.
    const char* dates[] = {"日期：2024/05/01 12:00:00", "日期：2024/05/02 11:59:59", "日期：2024/06/01 00:00:00"};
    for (int i = 0; i < 3; ++i) {
        engine::Node* row = rows()[static_cast<std::size_t>(i)];
        EXPECT_EQ(row->Name(), std::to_string(i));
        EXPECT_EQ(row->Find("Card/orderTxt")->GetComponent<engine::Text>()->GetText(), "订单号：" + three[i].redrawM);
        EXPECT_EQ(row->Find("Card/dateTxt")->GetComponent<engine::Text>()->GetText(), dates[i]);
        EXPECT_EQ(row->Find("Card/valueTxt")->GetComponent<engine::Text>()->GetText(), "1元") << "the threshold";
        // Rows are 150 high and stacked downwards from the top: 0, -150, -300.
        EXPECT_FLOAT_EQ(row->Transform().anchoredPosition.y, -150.0f * static_cast<float>(i));
    }
    // Three rows make 450, the height the list can scroll through.
    EXPECT_FLOAT_EQ(content->Transform().sizeDelta.y, 3 * 150.0f);

    // Opened again with one entry: the old rows are gone.
    Tap(UIType::RedPackageHistoryView, "Panel/closeBtn");
    Frames(30);
    EXPECT_FALSE(Shown(UIType::RedPackageHistoryView, "Panel"));
    Stack().PopAll();
    Frames(30);
    // Pushed directly, without the button or a request. The rows are read through the same content
    // node, so the view must be reused.
    RedPackageHistoryContext::Push({three[0]});
    Frames(30);
    EXPECT_EQ(rows().size(), 1u);
}

// The times below count from the launch at 60 frames a second: 30 frames is 0.5 s, 80 is 1.33 s,
// 110 is 1.83 s and 160 is 2.67 s.
TEST_F(Withdrawal, AWaitingPacketFliesToTheButtonWithoutPausingPlay) {
    // The screen's button, right of the middle of a 1080 × 1920 screen.
    engine::Node* screen = Engine().CreateNode("Screen");
    screen->SetLayer(UI::GameLayers::ForwardUI);
    auto* canvas = screen->AddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera_);
    engine::Node* button = screen->CreateChild("redBtn");
    // Measured from the middle: the button spans 375 to 525, inside the right edge at 540.
    button->Transform().anchoredPosition = {450, -60};
    button->Transform().sizeDelta = {150, 190};
    // One frame lays the canvas out before the button is handed over as the target.
    Frames(1);
    Sprite().OnRedPacketResumeUi(button);
    Sprite().OnStageStart();
    Account().hasUnopenReward = true;
    // Subscribed after the stage start, so messages sent by the start itself are not counted
    // against the flight.
    plays = UI::Message::AddListener(UI::MsgType::GAME_PLAY_STATE, {this, &Withdrawal::OnPlayState});
    // Switched off first, so that finding it on at the end shows that the arrival did it.
    Sprite().SetRedPacketButtonAnimate(false);

    // False means that no dialog was opened, not that nothing happened: the packet is visible half
    // a second later.
    EXPECT_FALSE(Sprite().TryShowRedPacket(true, true, "ClickSpot"));
    Frames(30);
    ASSERT_TRUE(Shown(UIType::RedPackageFlyView, "rootObj"));
    engine::Node* packet = View(UIType::RedPackageFlyView)->Find("rootObj");
    EXPECT_GT(packet->Transform().anchoredPosition.y, 0.0f) << "dropping in from above";
    EXPECT_FALSE(Sprite().ButtonAnimating());
    Frames(50);  // 1.33 s: landed, waiting half a second before it flies
    EXPECT_FLOAT_EQ(packet->Transform().anchoredPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(packet->Transform().localScale.x, 1.0f);
    Frames(30);  // 1.83 s: on its way, shrinking
    EXPECT_GT(packet->Transform().anchoredPosition.x, 50.0f);
    EXPECT_LT(packet->Transform().localScale.x, 0.9f);
    EXPECT_GT(packet->Transform().localScale.x, 0.2f);
    Frames(50);  // past 2.5 s: arrived
    EXPECT_FALSE(Shown(UIType::RedPackageFlyView, "rootObj")) << "gone into the button";
    // Packet and button belong to different parents, so their anchored positions cannot be
    // compared; world positions can.
    const engine::Vector2 at = engine::RectLayout::WorldPosition(*packet);
    const engine::Vector2 target = engine::RectLayout::WorldPosition(*button);
    EXPECT_NEAR(at.x, target.x, 2.0f);
    EXPECT_NEAR(at.y, target.y, 2.0f);
    // The flight shrinks the packet from 1 to 0.1 and leaves it at that size when it is hidden.
    EXPECT_FLOAT_EQ(packet->Transform().localScale.x, 0.1f);
    EXPECT_TRUE(Sprite().ButtonAnimating()) << "the packet waits on the button";
    EXPECT_TRUE(Account().hasUnopenReward);
    EXPECT_TRUE(states.empty()) << "play was neither paused nor resumed";
    EXPECT_EQ(Stack().GetCount(), 0);
}

}  // namespace

namespace {

// Each red-packet screen answers the back key as its close button does; the key never falls through to the quit
// question of the screen beneath.
TEST_F(Withdrawal, TheBackKeyClosesEachScreenAsItsCloseButtonDoes) {
    struct Case {
        const char* what;
        const UIType* screen;
        std::function<void()> open;
    };
    // The order matters: the review notice sets the status to in review, which would keep the form
    // from opening, so the form comes before it. The history is pushed directly and does not
    // depend on the status.
    const std::vector<Case> cases = {
        {"the offer", &UIType::RedPackageView1, [this] { Offer(); }},
        {"the balance", &UIType::RedPackageView3,
         [] { ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn")); }},
        {"the form", &UIType::RedPackageView5, [this] { OpenForm(); }},
        {"the review notice", &UIType::RedPackageView4,
         [this] {
             Account().status = BaseConfig::STATUS_RED_REACH_ING;
             ASSERT_TRUE(Sprite().TryShowRedPacket(false, false, "ClickRedBtn"));
             Frames(30);
             Tap(UIType::RedPackageView3, "Panel/withdrawBtn");
         }},
        {"the history", &UIType::RedPackageHistoryView,
         [] { RedPackageHistoryContext::Push({RedrawHistoryData{"R1001", 1714564800000}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty stack, so no screen of the previous one can take the key.
        Stack().PopAll();
        Frames(30);
        c.open();
        Frames(30);
        // Without this check, a screen that failed to open would pass the last expectation as
        // closed.
        ASSERT_NE(Stack().GetUIType(*c.screen), nullptr);
        // False would mean that nothing on the stack wanted the key, and it would go on to the
        // screen beneath.
        EXPECT_TRUE(Stack().OfferBackKey()) << "the screen took the key";
        Frames(30);
        EXPECT_EQ(Stack().GetUIType(*c.screen), nullptr) << "and closed";
    }
}

}  // namespace
