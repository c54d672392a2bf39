// The battle manager with replies broadcast as the transport delivers them: the heartbeat's pace and its wait
// for a token, the robbed notice, the group rules, the day change on the local calendar, the video cool-down,
// settling a rob and a fight back, and the histories' order.

#include "ui/ViewTestSupport.h"

#include "backend/BlockManager.h"
#include "backend/UserSetting.h"
#include "backend/protocol/ReplyRecords.h"
#include "battle/BattleClock.h"
#include "battle/BattleContexts.h"
#include "battle/BattleManager.h"
#include "battle/BattleScreens.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/SystemPrefs.h"
#include "ui/DialogContext.h"
#include "ui/TipContext.h"

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ThirdInnerSdk;

// 2026-03-10 12:00:00 UTC.
constexpr int64_t kNoonMs = 1773144000000;
// 64 bits wide, so the multiples added to the clock are computed in 64 bits too.
constexpr int64_t kHourMs = 3600 * 1000;

// Builds a group reply in which each row is a rob that will be won (result 1), pays 40 and has not
// been fought yet. Tests that need a loss change the result afterwards.
BattleInfos Group(int64_t sig, std::vector<std::string> names, int dayCount = 5, int videoCount = 3) {
    BattleInfos infos;
    infos.id = "玩家7";
    infos.sig = sig;
    infos.dayCount = dayCount;
    infos.videoCount = videoCount;
    for (const std::string& name : names) infos.list.push_back({name, 5000, 40, 1, false});
    return infos;
}

// The battle manager runs on real views and a clock the test controls. Replies are put on the
// message bus directly, and requests are recognised by the log line saying they were not sent.
class BattleManagerTest : public uitest::RealViews {
protected:
    BattleManagerTest() {
        SystemPrefs::Instance().Reload();
        RegisterBattleScreenComponents();  // the notice's confirm opens the battle screen
        // The clock reads nowMs at each call, so a test moves time by assigning to that member.
        // The offset of 0 makes the local day equal to the UTC day.
        BattleClock::SetForTests([this] { return nowMs; }, 0);
        BlockManager::inst().Init(true);  // no backend root: a request only logs that it is not sent
        refreshes = UI::Message::AddListener(UI::MsgType::BATTLE_REFRESH_UI,
                                             UI::Message::Listener([this](const std::any&) { ++refreshCount; }));
        tomorrows = UI::Message::AddListener(UI::MsgType::TOMORROW_COMMING,
                                             UI::Message::Listener([this](const std::any&) { ++tomorrowCount; }));
        Battles().Init();
    }
    // The clock function holds a pointer to this fixture, so it has to be removed before the
    // fixture is gone.
    ~BattleManagerTest() override { BattleClock::SetForTests(nullptr, 0); }

    static BattleManager& Battles() { return *BattleManager::GetSingleton(); }
    static BattleInfo& Data() { return Battles().UserData(); }
    // Requests of `op` that went out (each one logs that it is not sent, as no backend root is set).
    std::size_t Sent(const char* op) const { return log.Count(std::string(op) + " is not sent"); }
    std::string TopContent() {
        auto dialog = std::dynamic_pointer_cast<UI::DialogContext>(Stack().PeekOrNull());
        return dialog ? dialog->content : "<no dialog on top>";
    }

    int64_t nowMs = kNoonMs;
    int refreshCount = 0;
    int tomorrowCount = 0;
    UI::Subscription refreshes;
    UI::Subscription tomorrows;
    engine::LogCapture log;
};

TEST_F(BattleManagerTest, HeartbeatsWaitForATokenThenComeEvery540To659Seconds) {
    UserSetting::token.clear();
    Battles().StartHeart();
    Frames(3);
    EXPECT_EQ(Battles().HeartSentCount(), 0) << "no token, no heartbeat";
    EXPECT_EQ(Sent("BATTLE_HEART"), 0u);

    UserSetting::token = "tok";
    Frames(1);
    EXPECT_EQ(Battles().HeartSentCount(), 1) << "the first frame after the login sends one";
    // The counter rises in the frame that sends the heartbeat; one more frame is given before the
    // request's log line is checked.
    Frames(1);
    EXPECT_EQ(Sent("BATTLE_HEART"), 1u);

    // Each interval drawn is within [540, 660), and the next heartbeat goes exactly when it has passed.
    std::set<int> seen;
    for (int beat = 1; beat <= 40; ++beat) {
        // Read anew on each pass, because a new interval is drawn after each heartbeat.
        const int interval = Battles().heartTimeDt;
        ASSERT_GE(interval, 540);
        ASSERT_LE(interval, 659);
        seen.insert(interval);
        // With an interval of 600 this steps 599 seconds, too few, and the next step brings the
        // total to 600.5. The margin also holds if the extra half second counts towards the next
        // interval, which would then stand at half a second short.
        Engine().Step(static_cast<float>(interval) - 1.0f);
        EXPECT_EQ(Battles().HeartSentCount(), beat) << "a second early";
        Engine().Step(1.5f);
        EXPECT_EQ(Battles().HeartSentCount(), beat + 1);
    }
    // 40 draws from 120 possible values. More than ten different ones is a low bar for a random
    // draw, but a fixed interval cannot pass it.
    EXPECT_GT(seen.size(), 10u) << "the intervals are drawn, not fixed";
}

// The status alone decides whether the notice opens. The credit is taken from the balance only
// together with that status: a safe heartbeat with credit 30 leaves 1000 untouched, a robbed one
// leaves 970. Amounts are in hundredths, so 30 is shown as 0.30.
TEST_F(BattleManagerTest, OnlyARobbedHeartbeatShowsTheNoticeAndOnlyACreditMovesTheBalance) {
    struct Case {
        int status;
        int credit;
        bool notice;
        int balanceAfter;
        const char* content;
    } cases[] = {{BattleDefine::STATUS_SAFE, 30, false, 1000, nullptr},
                 {BattleDefine::STATUS_DELETED_AND_CHECKED, 30, false, 1000, nullptr},
                 {BattleDefine::STATUS_DELETED, 0, true, 1000, "小鱼儿趁你不在抢走了0.00元，快去抢回来吧！"},
                 {BattleDefine::STATUS_DELETED, 30, true, 970, "小鱼儿趁你不在抢走了0.30元，快去抢回来吧！"}};
    for (const Case& c : cases) {
        BlockManager::inst().UserData().totalCash = 1000;
        const int before = Stack().GetCount();
        ClearEvents();
        UI::Message::Send(OPERATION::BATTLE_HEART, std::any(BattleHeart{c.status, "", "小鱼儿", c.credit}));
        // The heartbeat is handled through the bus, and the frames let the notice come to the top
        // of the stack before it is examined.
        Frames(2);
        EXPECT_EQ(BlockManager::inst().UserData().totalCash, c.balanceAfter) << c.status << " " << c.credit;
        EXPECT_EQ(Events("OPEN_BATTLE_NOTIFY").size(), c.notice ? 1u : 0u) << c.status << " " << c.credit;
        if (!c.notice) {
            EXPECT_EQ(Stack().GetCount(), before) << "status " << c.status << " shows nothing";
            continue;
        }
        auto notice = std::dynamic_pointer_cast<UI::DialogContext>(Stack().PeekOrNull());
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->ViewType.Name, UI::UIType::BattleNotifyView.Name);
        EXPECT_EQ(notice->title, "通知");
        EXPECT_EQ(notice->content, c.content);
        // Closed before the next case, with frames for the closing to finish, so that the next
        // stack count and top dialog are not those of this notice.
        Stack().Pop(UI::UIType::BattleNotifyView, true);
        Frames(30);
    }
    UI::Message::Send(OPERATION::BATTLE_HEART, nullptr);  // a failed heartbeat changes nothing
    // 970 is what the last case left behind.
    EXPECT_EQ(BlockManager::inst().UserData().totalCash, 970);
}

// The confirm has two ways to the same result: opening the battle screen on page 1, or turning the
// page of a screen that is already open.
TEST_F(BattleManagerTest, TheNoticesConfirmOpensTheBattleScreenOnTheRevengePage) {
    // From anywhere, and over the battle screen's opponents page, which turns to the revenge page.
    for (const bool overBattleScreen : {false, true}) {
        SCOPED_TRACE(overBattleScreen ? "over the battle screen" : "from the home screen");
        if (overBattleScreen) {
            // Opened on page 0, so that finding page 1 later proves that the confirm changed it.
            BattleMainContext::Push(0);
            Frames(30);
        }
        UI::Message::Send(OPERATION::BATTLE_HEART, std::any(BattleHeart{11, "", "小鱼儿", 20}));
        Frames(30);
        Tap(UI::UIType::BattleNotifyView, "Panel/BtnOk");
        Frames(30);
        std::shared_ptr<BattleMainContext> main;
        // The screen may take several frames to appear after the tap, so it is looked for during
        // up to 60 frames instead of after a fixed wait.
        for (int frame = 0; frame < 60 && !main; ++frame) {
            main = std::dynamic_pointer_cast<BattleMainContext>(Stack().GetUIType(UI::UIType::BattleMainView));
            Frames(1);
        }
        ASSERT_NE(main, nullptr) << "the battle screen was opened";
        EXPECT_EQ(main->page, 1) << "the robbed player lands where the robber can be fought back";
        engine::Node* revenge = View(UI::UIType::BattleMainView)->Find("Panel/historyGroup");
        ASSERT_NE(revenge, nullptr);
        EXPECT_TRUE(revenge->ActiveInHierarchy()) << "the revenge page shows";
        // Removed so that the second pass starts without a battle screen and the one it finds is
        // the one it pushed itself.
        Stack().Pop(UI::UIType::BattleMainView, true);
        Frames(30);
    }
}

// While a group is held, a further reply updates the signature but not the rows, so the rows on
// screen and their fought marks do not change under the player. Only RequestNewGroup, which drops
// the held group first, lets the next reply bring new rows.
TEST_F(BattleManagerTest, ASecondGroupKeepsTheRowsAndTakesTheSignatureUntilANewGroupIsAskedFor) {
    UI::Message::Send(OPERATION::BATTLE_INFOS, std::any(Group(111, {"甲", "乙"})));
    ASSERT_TRUE(Data().lastNetInfo);
    // A copy of the second row is passed to the manager, yet the mark is later found on the stored
    // row, so the manager has to update its own list as well.
    BattleUserInfo row = Data().lastNetInfo->list[1];
    Battles().RequestBattlePlayer(row);

    UI::Message::Send(OPERATION::BATTLE_INFOS, std::any(Group(222, {"丙", "丁", "戊"})));
    ASSERT_TRUE(Data().lastNetInfo);
    EXPECT_EQ(Data().lastNetInfo->sig, 222);
    ASSERT_EQ(Data().lastNetInfo->list.size(), 2u) << "the rows stay";
    EXPECT_EQ(Data().lastNetInfo->list[0].name, "甲");
    EXPECT_FALSE(Data().lastNetInfo->list[0].hasBattle);
    EXPECT_TRUE(Data().lastNetInfo->list[1].hasBattle) << "the fought mark stays";

    Battles().RequestNewGroup();
    // Dropping the group before the request is what makes the next reply count as a first one,
    // with its rows taken over.
    EXPECT_FALSE(Data().lastNetInfo) << "forgotten before the request";
    Frames(1);
    EXPECT_EQ(Sent("BATTLE_INFOS"), 1u);
    UI::Message::Send(OPERATION::BATTLE_INFOS, std::any(Group(333, {"丙", "丁", "戊"})));
    ASSERT_TRUE(Data().lastNetInfo);
    EXPECT_EQ(Data().lastNetInfo->list.size(), 3u) << "the new group replaces the rows";
    EXPECT_EQ(Data().lastNetInfo->sig, 333);

    UI::Message::Send(OPERATION::BATTLE_INFOS, nullptr);  // a failed request keeps the group
    EXPECT_EQ(Data().lastNetInfo->sig, 333);
}

// -1 means that no reply has set the counter yet. Only then is it filled from the daily figure;
// afterwards it belongs to the player's progress, and a new reply changes just the maximum.
TEST_F(BattleManagerTest, TheFirstGroupFillsUnknownCountersAndLaterOnesOnlyTheDailyFigures) {
    EXPECT_EQ(Data().leftBattleCnt, -1);
    EXPECT_EQ(Data().leftAddCnt, -1);
    UI::Message::Send(OPERATION::BATTLE_INFOS, std::any(Group(1, {"甲"}, 5, 3)));
    EXPECT_EQ(Data().leftBattleCnt, 5);
    EXPECT_EQ(Data().leftAddCnt, 3);
    Data().leftBattleCnt = 2;
    UI::Message::Send(OPERATION::BATTLE_INFOS, std::any(Group(2, {"甲"}, 6, 4)));
    // The reply says 6, but two battles are left today, and a refresh must not hand back those
    // already spent.
    EXPECT_EQ(Data().leftBattleCnt, 2) << "a known counter stays";
    EXPECT_EQ(Data().MaxBattleCnt, 6);
    EXPECT_EQ(Data().MaxAddCnt, 4);
    // SaveData is not called by the test, so handling the reply must itself have written the
    // counters and the group to the store.
    const nlohmann::json stored = nlohmann::json::parse(SystemPrefs::Instance().GetString(BattleInfo::kStoreKey));
    EXPECT_EQ(stored.at("leftBattleCnt"), 2) << "saved";
    EXPECT_EQ(stored.at("lastNetInfo").at("sig"), 2);
}

TEST_F(BattleManagerTest, ANewLocalDayResetsTheAllowancesAndDropsTheGroup) {
    // Eight hours east of UTC: 15:59 UTC is 23:59 local, and two minutes later it is tomorrow.
    nowMs = kNoonMs + 3 * kHourMs + 59 * 60 * 1000;
    // The offset is given in seconds. With it the day changes at 16:00 UTC, so a manager that
    // counted UTC days would miss the change below.
    BattleClock::SetForTests([this] { return nowMs; }, 8 * 3600);
    UI::Message::Send(OPERATION::BATTLE_INFOS, std::any(Group(1, {"甲"}, 5, 3)));
    // Both counters are set away from their daily figures of 5 and 3, so that a reset can be seen.
    Data().leftBattleCnt = 0;
    Data().leftAddCnt = 1;
    Data().SaveData();
    Frames(2);
    EXPECT_EQ(tomorrowCount, 0) << "still today";

    // Local time goes from 23:59 to 00:01.
    nowMs += 2 * 60 * 1000;
    refreshCount = 0;
    Frames(1);
    EXPECT_EQ(tomorrowCount, 1);
    // The allowances return to the figures of the last group reply, although that group itself is
    // dropped.
    EXPECT_EQ(Data().leftBattleCnt, 5);
    EXPECT_EQ(Data().leftAddCnt, 3);
    EXPECT_FALSE(Data().lastNetInfo);
    EXPECT_GE(refreshCount, 1) << "the screens redraw";
    // Further frames on the same new day must not announce it again, or spent battles would keep
    // coming back.
    Frames(3);
    EXPECT_EQ(tomorrowCount, 1) << "once a day";

    // Read back on a later day, the stored counters get the same reset.
    Data().leftBattleCnt = 1;
    UI::Message::Send(OPERATION::BATTLE_INFOS, std::any(Group(9, {"甲"}, 5, 3)));
    Data().leftBattleCnt = 1;
    Data().leftAddCnt = 0;
    Data().SaveData();
    // No frame is stepped after this, so the manager does not notice the new day. The reset seen
    // below comes from ReadData alone, which covers a game started again on a later day.
    nowMs += 24 * kHourMs;
    std::optional<BattleInfo> read = BattleInfo::ReadData();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->leftBattleCnt, 5);
    EXPECT_EQ(read->leftAddCnt, 3);
    EXPECT_FALSE(read->lastNetInfo);
}

TEST_F(BattleManagerTest, TheVideoCoolDownReadsMinutesAndSeconds) {
    UI::Message::Send(OPERATION::BATTLE_INFOS, std::any(Group(1, {"甲"}, 5, 3)));
    // Adds one battle, uses up one of the extra allowances and starts a cool-down of 1200000 ms,
    // that is 20 minutes.
    Battles().AddBattleCnt();
    EXPECT_EQ(Data().leftBattleCnt, 6);
    EXPECT_EQ(Data().leftAddCnt, 2);
    const int64_t gained = nowMs;
    struct Case {
        int64_t leftMs;
        const char* text;
    } cases[] = {{1200000, "20:00"}, {65000, "01:05"}, {65999, "01:05"}, {1000, "00:01"}, {0, ""}, {-5000, ""}};
    for (const Case& c : cases) {
        // Puts the clock where exactly leftMs of the cool-down remain; for 65000 that is 1135000
        // ms after the gain. Parts of a second are cut off, so 65999 still reads 01:05.
        nowMs = gained + 1200000 - c.leftMs;
        EXPECT_EQ(Battles().GetAddCntLeftTime(), c.text) << c.leftMs;
        // An empty text and the permission to add go together: at 0 and below, the cool-down is
        // over.
        EXPECT_EQ(Battles().CanAddCnt(), std::string(c.text).empty()) << c.leftMs;
    }
    // The last case left the clock five seconds past the cool-down, so the used-up allowance is
    // the only thing that can refuse this call.
    Data().leftAddCnt = 0;
    Battles().AddBattleCnt();
    EXPECT_EQ(Data().leftBattleCnt, 6) << "no extra allowance left";
}

// Win or loss is already decided by the row's result. Both spend a battle and mark the row as
// fought; only a win is reported to the backend and adds the row's 40 to the balance.
TEST_F(BattleManagerTest, ARobSpendsABattleAndReportsOnlyAWin) {
    BlockManager::inst().UserData().totalCash = 1000;
    BattleInfos group = Group(77, {"甲", "乙"});
    group.list[0].result = 0;
    UI::Message::Send(OPERATION::BATTLE_INFOS, std::any(group));

    BattleUserInfo lost = Data().lastNetInfo->list[0];
    Battles().RequestBattlePlayer(lost);
    Frames(1);
    EXPECT_EQ(Data().leftBattleCnt, 4);
    EXPECT_EQ(Sent("BATTLE_START"), 0u) << "a lost rob sends nothing";
    EXPECT_EQ(BlockManager::inst().UserData().totalCash, 1000);
    EXPECT_TRUE(Data().lastNetInfo->list[0].hasBattle);

    // Cleared so that the request count and the balance line below belong to the won rob alone.
    log.Clear();
    BattleUserInfo won = Data().lastNetInfo->list[1];
    Battles().RequestBattlePlayer(won);
    Frames(1);
    EXPECT_EQ(Data().leftBattleCnt, 3);
    EXPECT_EQ(Sent("BATTLE_START"), 1u);
    EXPECT_EQ(BlockManager::inst().UserData().totalCash, 1040);
    // 1040 hundredths are shown as 10.40.
    EXPECT_TRUE(log.Contains("Android OnRedPacketRefreshAmount! 10.40元")) << "the button shows the new balance";
}

TEST_F(BattleManagerTest, WithoutBattlesLeftTheRowsSayWhy) {
    // Reads the top of the view stack and gives an empty text when no tip is there, which lets the
    // quiet call be checked in the same way.
    auto toast = [this]() -> std::string {
        auto tip = std::dynamic_pointer_cast<UI::TipContext>(Stack().PeekOrNull());
        return tip ? tip->content : "";
    };
    Data().leftBattleCnt = 0;
    // The argument controls only the message, not the answer: both calls say that no battle is
    // left.
    EXPECT_FALSE(Battles().HasBattleCnt(false));
    EXPECT_EQ(toast(), "") << "asked quietly";
    EXPECT_FALSE(Battles().HasBattleCnt(true));
    EXPECT_EQ(toast(), "抢夺次数已用尽");
    Data().leftBattleCnt = 1;
    EXPECT_TRUE(Battles().HasBattleCnt(true));
}

TEST_F(BattleManagerTest, HistoriesAreKeptOldestFirst) {
    HistoryInfos infos;
    // The third value is the time. Sorted by it, the arrival order c, a, b1, b2 becomes a, b1, b2,
    // c. The two entries at 200 show that the sort must be stable.
    infos.list = {{0, 1, 300, "c"}, {0, 2, 100, "a"}, {0, 3, 200, "b1"}, {0, 4, 200, "b2"}};
    UI::Message::Send(OPERATION::BATTLE_HISTORY, std::any(infos));
    UI::Message::Send(OPERATION::REVENGE_INFOS, std::any(infos));
    // The two histories are kept apart and filled by different operations, but must follow the
    // same order.
    for (const auto* kept : {&Battles().battleHistorys, &Battles().revengeHistorys}) {
        ASSERT_TRUE(*kept);
        std::vector<std::string> names;
        for (const HistoryUserInfo& entry : (*kept)->list) names.push_back(entry.name);
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b1", "b2", "c"})) << "equal times keep their order";
    }
    UI::Message::Send(OPERATION::BATTLE_HISTORY, nullptr);
    EXPECT_EQ(Battles().battleHistorys->list.size(), 4u) << "a failed request keeps the list";
}

// The event name is put together from the kind and the outcome: -1 is the start, 0 a loss and 1 a
// win. An unknown status such as 7 adds nothing after the last underscore, and the event is still
// sent.
TEST_F(BattleManagerTest, TheBattleEventsNameTheirKindAndOutcome) {
    struct Case {
        bool revenge;
        int status;
        const char* event;
    } cases[] = {{false, -1, "BATTLE_NORMAL_START"}, {false, 0, "BATTLE_NORMAL_LOSS"}, {false, 1, "BATTLE_NORMAL_WIN"},
                 {true, -1, "BATTLE_REVENGE_START"}, {true, 1, "BATTLE_REVENGE_WIN"},   {true, 7, "BATTLE_REVENGE_"}};
    for (const Case& c : cases) {
        ClearEvents();
        Battles().SendBattleStatus(c.revenge, c.status);
        EXPECT_EQ(Events(c.event).size(), 1u) << c.event;
    }
    ClearEvents();
    Battles().SendOpenBattleGame();
    Battles().SendOpenBattleMain();
    // Both calls report under the same event name, so together they count as two.
    EXPECT_EQ(Events("OPEN_BATTLE_MAIN").size(), 2u);
}

}  // namespace
