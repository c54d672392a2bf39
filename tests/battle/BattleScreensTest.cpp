// The battle screens with the game's own templates: the pooled rows of the main screen, which request each page
// sends, the revenge rows' outcome, the row click without battles left, and the duel's result dialogs with the
// balance they move. Replies are broadcast as the transport would deliver them.

#include "ui/ViewTestSupport.h"

#include "backend/BlockManager.h"
#include "backend/protocol/ReplyRecords.h"
#include "battle/BattleClock.h"
#include "battle/BattleContexts.h"
#include "battle/BattleInfo.h"
#include "battle/BattleManager.h"
#include "battle/BattleScreens.h"
#include "bus/Message.h"
#include "config/SystemPrefs.h"
#include "ui/DialogContext.h"
#include "ui/TipContext.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ThirdInnerSdk;
using UI::UIType;

// 2026-03-10 12:00:00 UTC.
constexpr int64_t kScreensNowMs = 1773144000000;

// The index goes into both the name and the amount, so a test can tell which opponent a row shows:
// i = 5 gives 对手5 with 5005, which the row prints as 50.05元.
BattleInfos OpponentGroup(int size) {
    BattleInfos infos;
    infos.id = "玩家7";
    infos.sig = 99;
    infos.dayCount = 5;
    infos.videoCount = 3;
    for (int i = 0; i < size; ++i) infos.list.push_back({"对手" + std::to_string(i), 5000 + i, 40, 1, false});
    return infos;
}

// Shared setup for the screens: a frozen clock, a manager that counts as logged in, and known
// battle counts. The managers are singletons that outlive each test, so values a test relies on
// have to be set here or in the test itself.
class BattleScreens : public uitest::RealViews {
protected:
    BattleScreens() {
        RegisterBattleScreenComponents();
        SystemPrefs::Instance().Reload();
        BattleClock::SetForTests([] { return kScreensNowMs; }, 0);
        BlockManager::inst().Init(true);  // no backend root: a request only logs that it is not sent
        BlockManager::inst().isLogin = true;
        Battles().Init();
        // Written after Init, so every test starts from 5 battles and 3 extra ones whatever Init
        // leaves in the data.
        Data().leftBattleCnt = 5;
        Data().leftAddCnt = 3;
    }
    // The clock override and the preferences are process-wide. Without this step the next test in
    // the same program would start with the frozen time.
    ~BattleScreens() override {
        BattleClock::SetForTests(nullptr, 0);
        SystemPrefs::Instance().Reload();
    }
    static BattleManager& Battles() { return *BattleManager::GetSingleton(); }
    static BattleInfo& Data() { return Battles().UserData(); }
    // Counts the log lines a request leaves when there is no backend to send it to. The count runs
    // over the whole test, so the expectations are running totals and not differences since the
    // last tap.
    std::size_t Sent(const char* op) const { return log.Count(std::string(op) + " is not sent"); }

    // Dereferences the view without a check, so call it only once OpenMain has found the page.
    BattleMainView& Main() { return *View(UIType::BattleMainView)->GetComponent<BattleMainView>(); }
    // Page 0 is the opponents page and page 1 the revenge page. The assertion on the view returns
    // from this helper only, so the calling test goes on after a failure here.
    void OpenMain(int page) {
        BattleMainContext::Push(page);
        Frames(30);
        ASSERT_NE(View(UIType::BattleMainView), nullptr);
    }
    // Shows `group` as the held one, as the manager announces a change.
    void HoldGroup(const BattleInfos& group) {
        // The notification carries no data, so the group must be stored before it goes out; the
        // page then reads it from the held data.
        Data().lastNetInfo = group;
        BattleInfo::NotifyUI();
        Frames(2);
    }
    // Gives one flag for each pooled row, hidden ones included, so the size of the result is the
    // size of the pool. A row whose handle is empty counts as not shown.
    std::vector<bool> RowsShown() {
        std::vector<bool> shown;
        for (const auto& row : Main().battleItemList) shown.push_back(row.Get() && row.Get()->GetNode().ActiveSelf());
        return shown;
    }
    static bool Shown(const engine::Handle<engine::Button>& handle) {
        return handle.Get() && handle.Get()->GetNode().ActiveSelf();
    }
    static bool Shown(const engine::Handle<engine::Text>& handle) {
        return handle.Get() && handle.Get()->GetNode().ActiveSelf();
    }
    // On a mismatch it returns a marker in angle brackets instead of failing, so the comparison in
    // the test prints what was on top. Entries are compared by address: pass the UIType member
    // itself, not a copy of it.
    std::string TopDialogContent(const UIType& entry) {
        auto dialog = std::dynamic_pointer_cast<UI::DialogContext>(Stack().PeekOrNull());
        if (!dialog) return "<no dialog on top>";
        if (&dialog->ViewType != &entry) return "<" + dialog->ViewType.ToString() + " on top>";
        return dialog->content;
    }

    engine::LogCapture log;
};

// Walks the pool through 5, 3 and 6 opponents: fill it, shrink the list below the pool's size,
// then grow the list past it.
TEST_F(BattleScreens, RowsArePooledAShorterListHidesRowsALongerOneMakesOnlyTheMissingOnes) {
    OpenMain(0);
    HoldGroup(OpponentGroup(5));
    ASSERT_EQ(RowsShown(), std::vector<bool>(5, true));
    // The node addresses serve as identity. They are compared again after the last step, to show
    // that the first five rows are the same nodes and were not made anew.
    std::vector<engine::Node*> nodes;
    for (const auto& row : Main().battleItemList) nodes.push_back(&row.Get()->GetNode());
    engine::Node* content = Main().battleList.Get()->Content();
    EXPECT_EQ(content->ChildCount(), 5u);

    HoldGroup(OpponentGroup(3));
    EXPECT_EQ(RowsShown(), (std::vector<bool>{true, true, true, false, false})) << "rows 3 and 4 hidden, not destroyed";
    EXPECT_EQ(content->ChildCount(), 5u);

    HoldGroup(OpponentGroup(6));
    EXPECT_EQ(RowsShown(), std::vector<bool>(6, true));
    EXPECT_EQ(content->ChildCount(), 6u) << "one new row";
    for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(&Main().battleItemList[i].Get()->GetNode(), nodes[i]);
    // Index 5 is the one row made for the third group, so its texts show that a new row is filled
    // just like a reused one.
    BattleItem& last = *Main().battleItemList[5].Get();
    EXPECT_EQ(last.txtName.Get()->GetText(), "对手5");
    EXPECT_EQ(last.txtMoney.Get()->GetText(), "50.05元");
    EXPECT_TRUE(Shown(last.btnBattle));
    EXPECT_FALSE(Shown(last.txtBtnBattle));
    EXPECT_EQ(Main().battleCnt.Get()->GetText(), "今日剩余抢夺次数:5");
}

// The request counts only grow, so each step states the total so far. An extra request sent by
// opening the page or by a repeated tap would show up in every later check.
TEST_F(BattleScreens, EachPageAsksForItsOwnListAndTheOpponentsOnlyOnceWhenTheirPageOpens) {
    OpenMain(1);
    EXPECT_EQ(Sent("REVENGE_INFOS"), 1u);
    EXPECT_EQ(Sent("BATTLE_INFOS"), 0u) << "entering on the revenge page asks for nothing else";
    EXPECT_FALSE(Main().battleGroup.Get()->ActiveSelf());
    EXPECT_TRUE(Main().historyGroup.Get()->ActiveSelf());

    Tap(UIType::BattleMainView, "Panel/Tabs/tgBattle");
    Frames(2);
    EXPECT_EQ(Sent("BATTLE_INFOS"), 1u);
    EXPECT_TRUE(Main().battleGroup.Get()->ActiveSelf());
    EXPECT_FALSE(Main().historyGroup.Get()->ActiveSelf());
    // Taps the tab that is already selected; only a real change of page may send a request.
    Tap(UIType::BattleMainView, "Panel/Tabs/tgBattle");
    EXPECT_EQ(Sent("BATTLE_INFOS"), 1u) << "the page was open already";
    EXPECT_EQ(Sent("REVENGE_INFOS"), 1u);

    // Back on the revenge page: its list is asked for again, once.
    Tap(UIType::BattleMainView, "Panel/Tabs/tgRevenge");
    EXPECT_EQ(Sent("REVENGE_INFOS"), 2u);
    EXPECT_EQ(Sent("BATTLE_INFOS"), 1u);
}

TEST_F(BattleScreens, RevengeRowsShowTheFightBackButtonUntilFoughtBackThenTheOutcome) {
    // The first two fields are what the backend says about the entry, the last two what the row
    // must show for it.
    struct Case {
        int type;
        int backResult;
        bool button;
        const char* outcome;
    };
    // The type alone decides between button and text; backResult picks the text only after the
    // fight back. The first case has backResult 0 like the third, yet still shows the button.
    const std::vector<Case> cases = {
        {BattleDefine::TYPE_DELETED, 0, true, ""},
        {BattleDefine::TYPE_FIGHT_BACK, 1, false, "已抢回"},
        {BattleDefine::TYPE_FIGHT_BACK, 0, false, "抢夺失败"},
    };
    HistoryInfos revenge;
    // The two amounts differ on purpose in their effect: 120 is the loss and must appear as
    // -1.20元, while a row that took the trailing 60 would show -0.60元.
    for (const Case& c : cases) revenge.list.push_back({c.type, 120, kScreensNowMs, "强盗", c.backResult, 60});
    OpenMain(1);
    // Sent after the page has opened, because a broadcast reaches only those listening at that
    // moment. The payload must hold exactly a HistoryInfos, since std::any does not convert types.
    UI::Message::Send(OPERATION::REVENGE_INFOS, std::any(revenge));
    Frames(2);
    ASSERT_EQ(Main().revengeItemList.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        RevengeItem& row = *Main().revengeItemList[i].Get();
        EXPECT_EQ(row.txtMoney.Get()->GetText(), "-1.20元") << "the amount lost";
        EXPECT_EQ(row.txtName.Get()->GetText(), "强盗");
        // The expected text comes from the same formatter as the row's, so the check holds in
        // whatever time zone the test runs.
        EXPECT_EQ(row.txtTime.Get()->GetText(), BattleLocalTimeText(kScreensNowMs));
        EXPECT_EQ(Shown(row.btnBattle), cases[i].button);
        EXPECT_EQ(Shown(row.txtBtnBattle), !cases[i].button);
        if (!cases[i].button) {
            EXPECT_EQ(row.txtBtnBattle.Get()->GetText(), cases[i].outcome);
        }
    }
}

TEST_F(BattleScreens, WithNoBattlesLeftARowSaysSoAndOpensNothing) {
    OpenMain(0);
    HoldGroup(OpponentGroup(2));
    // Changed without a notification, so the row's button is still there to tap and the click
    // itself has to look at the current count.
    Data().leftBattleCnt = 0;
    const int before = Stack().GetCount();
    Tap(UIType::BattleMainView, "Panel/battleGroup/battleList/Viewport/Content/Item0/btnBattle");
    Frames(2);
    auto tip = std::dynamic_pointer_cast<UI::TipContext>(Stack().PeekOrNull());
    ASSERT_NE(tip, nullptr) << "a toast";
    EXPECT_EQ(tip->content, "抢夺次数已用尽");
    EXPECT_EQ(Stack().GetCount(), before + 1) << "only the toast";
    EXPECT_EQ(Stack().GetUIType(UIType::BattleGameView), nullptr);

    // With one left the same row opens the duel against that opponent.
    Data().leftBattleCnt = 1;
    // Taps the second row, so that the name in the duel proves the row hands over its own opponent
    // and not simply the first one.
    Tap(UIType::BattleMainView, "Panel/battleGroup/battleList/Viewport/Content/Item1/btnBattle");
    Frames(10);
    ASSERT_NE(Stack().GetUIType(UIType::BattleGameView), nullptr);
    EXPECT_EQ(View(UIType::BattleGameView)->GetComponent<BattleGameView>()->nameRight.Get()->GetText(), "对手1");
}

// Covers rob and fight back, each won and lost. The lost cases carry a credit as well, so paying
// it out by mistake would change both the text and the balance.
TEST_F(BattleScreens, TheDuelShowsTheBackendsOutcomeOnceAndMovesTheBalanceByTheCredit) {
    struct Case {
        const char* what;
        bool revenge;
        int result;
        int credit;
        const UIType* dialog;
        const char* content;
    };
    const std::vector<Case> cases = {
        {"a won rob", false, 1, 123, &UIType::BattleWinView, "+1.23元"},
        {"a lost rob", false, 0, 123, &UIType::BattleFailedView, "+0.00元"},
        {"a won fight back", true, 1, 250, &UIType::BattleWinView, "+2.50元"},
        {"a lost fight back", true, 0, 250, &UIType::BattleFailedView, "+0.00元"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one stack and one set of user data. Closing everything and resetting
        // balance and count keeps a case from inheriting the result of the one before.
        Stack().PopAll({});
        Frames(10);
        BlockManager::inst().UserData().totalCash = 1000;
        Data().leftBattleCnt = 3;
        // The type of the record pushed decides the kind of duel. In the fight back the amount
        // lost is 80 and the credit 250, so +2.50元 shows that the credit is what gets paid.
        if (c.revenge)
            BattleGameContext::Push(HistoryUserInfo{BattleDefine::TYPE_DELETED, 80, kScreensNowMs, "强盗", c.result, c.credit});
        else
            BattleGameContext::Push(BattleUserInfo{"对手", 5000, c.credit, c.result, false});
        Frames(10);
        ASSERT_NE(View(UIType::BattleGameView), nullptr);
        Tap(UIType::BattleGameView, "Panel/btnPause");
        Tap(UIType::BattleGameView, "Panel/btnPause");  // a second press does nothing
        EXPECT_EQ(Data().leftBattleCnt, 3) << "the result waits half a second";
        // Enough frames for the delay to run out and the result dialog to open over the main
        // stack.
        Frames(40);
        EXPECT_EQ(TopDialogContent(*c.dialog), c.content);
        EXPECT_EQ(View(*c.dialog)->Find("Panel/Content")->GetComponent<engine::Text>()->GetText(), c.content);
        EXPECT_EQ(Data().leftBattleCnt, 2) << "one battle spent";
        // Only result 1 pays: the won rob ends at 1000 + 123 = 1123, the lost one stays at 1000.
        EXPECT_EQ(BlockManager::inst().UserData().totalCash, 1000 + (c.result == 1 ? c.credit : 0));
        EXPECT_EQ(Stack().GetUIType(UIType::BattleGameView), nullptr) << "the duel closed";

        // The result has one button; the back key answers with it instead of being swallowed.
        EXPECT_TRUE(Stack().OfferBackKey());
        Frames(40);
        EXPECT_EQ(Stack().GetUIType(*c.dialog), nullptr) << "the back key acknowledged the result";
        EXPECT_EQ(BlockManager::inst().UserData().totalCash, 1000 + (c.result == 1 ? c.credit : 0)) << "nothing twice";
    }
}

TEST_F(BattleScreens, TheExtraBattleButtonWaitsOutTheVideoCoolDownAndSaysWhenNoneAreLeft) {
    OpenMain(0);
    BattleMainView& main = Main();
    // 20 minutes of cool-down, 65 s of it still to go.
    Data().lastAddCntTime = kScreensNowMs - (20 * 60 - 65) * 1000LL;
    // The last video lies 1200 - 65 = 1135 seconds back, so 65 seconds remain, shown as 01:05. One
    // frame is stepped because the page works out the remaining time as it updates.
    Frames(1);
    EXPECT_FALSE(main.btnAddCnt.Get()->Interactable());
    EXPECT_FALSE(main.btnAddCntTitle.Get()->ActiveSelf());
    ASSERT_TRUE(Shown(main.addTimeTxt));
    EXPECT_EQ(main.addTimeTxt.Get()->GetText(), "01:05");

    // Exactly 20 minutes have passed. This is the boundary: with nothing remaining the button must
    // already be usable.
    Data().lastAddCntTime = kScreensNowMs - 20 * 60 * 1000LL;
    Frames(1);
    EXPECT_TRUE(main.btnAddCnt.Get()->Interactable());
    EXPECT_TRUE(main.btnAddCntTitle.Get()->ActiveSelf());
    EXPECT_FALSE(Shown(main.addTimeTxt));

    // The cool-down is over, so the button takes the tap; the refusal has to come from the count
    // of extra battles, and the battles left must stay at 5.
    Data().leftAddCnt = 0;
    Tap(UIType::BattleMainView, "Panel/battleGroup/btnAddCnt");
    auto tip = std::dynamic_pointer_cast<UI::TipContext>(Stack().PeekOrNull());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->content, "已无可增加次数");
    EXPECT_EQ(Data().leftBattleCnt, 5);
}

TEST_F(BattleScreens, LeavingTheDuelAfterTheStopStillSettlesIt) {
    // The pointer has shown the outcome: backing out then must not keep a lost battle unspent.
    Data().leftBattleCnt = 3;
    BattleGameContext::Push(BattleUserInfo{"对手", 5000, 40, 0, false});
    Frames(10);
    Tap(UIType::BattleGameView, "Panel/btnPause");
    Stack().Pop(UIType::BattleGameView, true);  // the back key on a battle screen
    Frames(40);
    EXPECT_EQ(Data().leftBattleCnt, 2);
    EXPECT_EQ(TopDialogContent(UIType::BattleFailedView), "+0.00元");

    // Left before the stop: nothing is spent.
    BattleGameContext::Push(BattleUserInfo{"对手", 5000, 40, 1, false});
    // The count is still 2 from the first half of the test, and this duel was never stopped, so
    // closing it has to leave that number alone even though its result would have been a win.
    Frames(10);
    Stack().Pop(UIType::BattleGameView, true);
    Frames(40);
    EXPECT_EQ(Data().leftBattleCnt, 2);
}

}  // namespace
