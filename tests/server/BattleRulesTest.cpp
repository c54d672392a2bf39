// Battles: the server decides every outcome and credit when it makes a group, and accepts a fight only
// for what it decided; heartbeats rob with a configured chance and leave an entry to fight back.
#include "ServerTestSupport.h"

#include "server/Rules.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

using ThirdInnerSdk::BasePostInfo;
using ThirdInnerSdk::BattleHeart;
using ThirdInnerSdk::BattleInfos;
using ThirdInnerSdk::BattleResult;
using ThirdInnerSdk::BattleUserInfo;
using ThirdInnerSdk::HistoryInfos;
using ThirdInnerSdk::PostBattleHistory;
using ThirdInnerSdk::PostBattleStart;

// Sends battle requests for one account to a service harness and checks the replies against the
// balance, the histories and the ledger. The base fixture sets the battle economy, and derived
// fixtures tune it until chance no longer matters to their case. A test asks for a group, picks a
// row by its decided result and fights it by quoting the group's signature and the row's name and
// credit. Fights back quote an entry of the revenge list instead, with a signature of 0. Day and
// interval rules are reached by moving the harness clock, not by waiting.
constexpr int64_t kDayMs = 86400000;

class BattleRules : public ::testing::Test {
protected:
    // The tuning runs after the defaults, so a derived fixture names only what differs. The
    // default argument lets TEST_F construct this class directly; calling the empty function would
    // throw, hence the test before the call.
    explicit BattleRules(std::function<void(refserver::Economy&)> tune = nullptr)
        : harness([tune](refserver::Economy& economy) {
              economy.battle.groupSize = 6;
              economy.battle.winChance = 0.5;
              economy.battle.dayCount = 20;
              economy.battle.videoCount = 0;
              if (tune) tune(economy);
          }) {}

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure
    // the test goes on with whatever the reply held.
    BattleInfos Group() {
        HttpPackage reply = harness.Call(OPERATION::BATTLE_INFOS, BasePostInfo{100}, token);
        EXPECT_TRUE(reply.IsSuccess()) << reply.msg;
        return DataOf<BattleInfos>(reply);
    }
    // Type 0 robs a row of a group, type 2 fights back. The whole reply is returned so that
    // callers can check refusals too.
    HttpPackage Fight(int32_t type, int64_t sig, int32_t credit, const std::string& name) {
        return harness.Call(OPERATION::BATTLE_START, PostBattleStart{type, sig, credit, name, 100}, token);
    }
    HistoryInfos History(bool revenge) {
        HttpPackage reply = harness.Call(revenge ? OPERATION::REVENGE_INFOS : OPERATION::BATTLE_HISTORY,
                                         PostBattleHistory{revenge ? 1 : 0, 100}, token);
        EXPECT_TRUE(reply.IsSuccess()) << reply.msg;
        return DataOf<HistoryInfos>(reply);
    }
    BattleHeart Heart() {
        HttpPackage reply = harness.Call(OPERATION::BATTLE_HEART, BasePostInfo{100}, token);
        EXPECT_TRUE(reply.IsSuccess()) << reply.msg;
        return DataOf<BattleHeart>(reply);
    }
    // Not a pure read: the total comes from a request that also credits a pending packet. Tests
    // that never query a reward have none pending, so for them it changes nothing.
    int32_t Balance() {
        HttpPackage reply = harness.Call(OPERATION::PERFORM_REWARD, ThirdInnerSdk::PostRewardInfo{100, "zh"}, token);
        return DataOf<ThirdInnerSdk::BaseResponseInfo>(reply).total;
    }
    // A winnable row and a losing row of a group (the seeded rolls give both with six rows at even odds).
    static const BattleUserInfo* RowWithResult(const BattleInfos& group, int32_t result) {
        // The returned pointer points into the caller's group, which must outlive it and stay
        // unchanged. It is null if no unfought row has this result, so callers assert on it first.
        for (const BattleUserInfo& row : group.list) {
            if (row.result == result && !row.hasBattle) return &row;
        }
        return nullptr;
    }

    ServiceHarness harness;
    // Must stay below the harness: members are initialized in declaration order, and this
    // initializer already calls it.
    std::string token = harness.Start("fighter");
};

TEST_F(BattleRules, AGroupIsDecidedWhenMadeAndKeptWhileItHasRobsToWin) {
    BattleInfos group = Group();
    EXPECT_FALSE(group.id.empty());
    EXPECT_NE(group.sig, 0);
    EXPECT_EQ(group.dayCount, 20);
    ASSERT_EQ(group.list.size(), 6u);
    for (const BattleUserInfo& row : group.list) {
        EXPECT_FALSE(row.name.empty());
        EXPECT_GE(row.credit, 10);
        // A row never offers more than its player owns: with a total of 40 the credit lies between
        // 10 and 40, with a total of 500 between 10 and 100.
        EXPECT_LE(row.credit, std::min(100, row.total));
        EXPECT_FALSE(row.hasBattle);
    }
    // Comparing the written records covers the rows and their decided results as well as the
    // signature.
    EXPECT_EQ(WriteRecord(Group()), WriteRecord(group)) << "asking again answers the same group";

    const BattleUserInfo* win = RowWithResult(group, 1);
    ASSERT_NE(win, nullptr);
    HttpPackage fought = Fight(0, group.sig, win->credit, win->name);
    ASSERT_TRUE(fought.IsSuccess()) << fought.msg;
    BattleResult result = DataOf<BattleResult>(fought);
    EXPECT_EQ(result.credit, win->credit);
    // The account starts empty, so after one win its total equals that win.
    EXPECT_EQ(result.total, win->credit);
    EXPECT_EQ(Balance(), win->credit);

    BattleInfos after = Group();
    EXPECT_EQ(after.sig, group.sig);
    for (const BattleUserInfo& row : after.list) EXPECT_EQ(row.hasBattle, row.name == win->name) << row.name;

    // Winning every other winnable row uses the group up; the next request makes a new one.
    for (const BattleUserInfo& row : after.list) {
        // Lost rows are left unfought, and still the next request brings a new group: only
        // winnable rows keep a group alive.
        if (row.result == 1 && !row.hasBattle) {
            ASSERT_TRUE(Fight(0, group.sig, row.credit, row.name).IsSuccess());
        }
    }
    EXPECT_NE(Group().sig, group.sig);
    EXPECT_EQ(CheckMoney(*harness.storage).mismatchedAccounts, 0);
}

TEST_F(BattleRules, ForgedFightsAreRefusedAndMoveNoMoney) {
    BattleInfos group = Group();
    const BattleUserInfo* win = RowWithResult(group, 1);
    const BattleUserInfo* loss = RowWithResult(group, 0);
    ASSERT_NE(win, nullptr);
    ASSERT_NE(loss, nullptr);
    // Won first so that the case of a second fight has a row to repeat. The ledger and balance are
    // noted after this win, which makes any later change the work of a refused request.
    ASSERT_TRUE(Fight(0, group.sig, win->credit, win->name).IsSuccess());
    int64_t ledger = CountRows(*harness.storage, "ledger");
    int32_t balance = Balance();

    struct Case {
        const char* what;
        int32_t type;
        int64_t sig;
        int32_t credit;
        std::string name;
    };
    const BattleUserInfo* other = nullptr;
    for (const BattleUserInfo& row : group.list) {
        // Needs a second winnable row among the six, which the seeded rolls provide; without a
        // break the last one is kept.
        if (row.result == 1 && row.name != win->name) other = &row;
    }
    ASSERT_NE(other, nullptr);
    // Most cases start from a fight that would be accepted and alter one thing, such as the credit
    // by 1 or the signature by 1, so the refusal can be traced to that field.
    const std::vector<Case> cases = {
        {"unknown row", 0, group.sig, 50, "没有这个人"},
        {"changed credit", 0, group.sig, other->credit + 1, other->name},
        {"a smaller credit", 0, group.sig, other->credit - 1, other->name},
        {"second fight of one row", 0, group.sig, win->credit, win->name},
        {"a lost rob claimed as won", 0, group.sig, loss->credit, loss->name},
        {"another group's signature", 0, group.sig + 1, other->credit, other->name},
        {"a fight back with nobody to fight", 2, group.sig, 10, other->name},
    };
    for (const Case& c : cases) {
        HttpPackage reply = Fight(c.type, c.sig, c.credit, c.name);
        EXPECT_EQ(reply.code, refserver::kCodeRefused) << c.what;
        EXPECT_FALSE(reply.msg.empty()) << c.what;
    }
    EXPECT_EQ(CountRows(*harness.storage, "ledger"), ledger);
    EXPECT_EQ(Balance(), balance);
    // Also shows that the refused attempts did not use up this row.
    EXPECT_TRUE(Fight(0, group.sig, other->credit, other->name).IsSuccess()) << "the honest fight still works";
}

TEST_F(BattleRules, AGroupOfYesterdayCannotBeFought) {
    BattleInfos group = Group();
    const BattleUserInfo* win = RowWithResult(group, 1);
    ASSERT_NE(win, nullptr);
    // The row is still winnable and its signature unchanged, so only the new day can be the reason
    // for the refusal.
    harness.nowMs += kDayMs;
    EXPECT_EQ(Fight(0, group.sig, win->credit, win->name).code, refserver::kCodeRefused);
    EXPECT_NE(Group().sig, group.sig) << "a new day brings a new group";
}

// One battle a day plus one by video allows two fights. With a win chance of 1 every row is
// winnable, so the tests can take rows by index.
class DailyBattles : public BattleRules {
protected:
    DailyBattles()
        : BattleRules([](refserver::Economy& economy) {
              economy.battle.dayCount = 1;
              economy.battle.videoCount = 1;
              economy.battle.winChance = 1.0;
          }) {}
};

TEST_F(DailyBattles, BattlesPerDayAreCountedAndRenewedTomorrow) {
    BattleInfos group = Group();
    EXPECT_EQ(group.dayCount, 1);
    EXPECT_EQ(group.videoCount, 1);
    ASSERT_TRUE(Fight(0, group.sig, group.list[0].credit, group.list[0].name).IsSuccess());
    ASSERT_TRUE(Fight(0, group.sig, group.list[1].credit, group.list[1].name).IsSuccess()) << "the extra by video";
    HttpPackage third = Fight(0, group.sig, group.list[2].credit, group.list[2].name);
    EXPECT_EQ(third.code, refserver::kCodeRefused);
    // The text tells this refusal from others: the third row is winnable and quoted correctly,
    // only the day's count is spent.
    EXPECT_EQ(third.msg, "抢夺次数已用尽");

    harness.nowMs += kDayMs;
    BattleInfos tomorrow = Group();
    EXPECT_TRUE(Fight(0, tomorrow.sig, tomorrow.list[0].credit, tomorrow.list[0].name).IsSuccess());
}

// Certain chances and equal bounds take the luck out: a robbery takes exactly 30, and the fight
// back is decided as won. The interval of 600 seconds is matched by the test's clock step of 600 *
// 1000 ms.
class Robberies : public BattleRules {
protected:
    Robberies()
        : BattleRules([](refserver::Economy& economy) {
              economy.battle.robChance = 1.0;
              economy.battle.robMin = 30;
              economy.battle.robMax = 30;
              economy.battle.robMinIntervalS = 600;
              economy.battle.revengeWinChance = 1.0;
              economy.reward.firstAmount = 100;
          }) {}

    void EarnFirstPacket() {
        // The query leaves a first packet of 100 pending, and reading the balance credits it.
        harness.Call(OPERATION::QUERY_REWARD, ThirdInnerSdk::PostRewardInfo{100, "zh"}, token);
        ASSERT_EQ(Balance(), 100);
    }
};

TEST_F(Robberies, AHeartbeatRobsTakesTheMoneyAndLeavesAnEntryToFightBack) {
    // A heartbeat that finds nothing to rob does not start the interval: the one after the packet
    // robs without the clock having moved.
    EXPECT_EQ(Heart().status, refserver::kHeartSafe) << "nothing to rob from an empty balance";
    EarnFirstPacket();

    BattleHeart robbed = Heart();
    EXPECT_EQ(robbed.status, refserver::kHeartRobbed);
    EXPECT_EQ(robbed.credit, 30);
    EXPECT_FALSE(robbed.name.empty());
    EXPECT_EQ(Balance(), 70);
    EXPECT_EQ(Heart().status, refserver::kHeartSafe) << "not again within the minimum interval";
    harness.nowMs += 600 * 1000;

    HistoryInfos revenge = History(true);
    ASSERT_EQ(revenge.list.size(), 1u);
    EXPECT_EQ(revenge.totalRevenge, 1);
    const ThirdInnerSdk::HistoryUserInfo& entry = revenge.list[0];
    EXPECT_EQ(entry.type, refserver::kBattleRobbed);
    EXPECT_EQ(entry.name, robbed.name);
    EXPECT_EQ(entry.credit, 30);
    // The outcome and amount of the fight back already stand in the entry, before the player asks
    // for it.
    EXPECT_EQ(entry.backResult, 1);
    EXPECT_EQ(entry.backCredit, 30);

    // A refused claim leaves the entry open, so the correct one below still succeeds.
    EXPECT_EQ(Fight(2, 0, 31, entry.name).code, refserver::kCodeRefused) << "a fight back for more than decided";
    HttpPackage back = Fight(2, 0, 30, entry.name);
    ASSERT_TRUE(back.IsSuccess()) << back.msg;
    EXPECT_EQ(DataOf<BattleResult>(back).credit, 30);
    EXPECT_EQ(Fight(2, 0, 30, entry.name).code, refserver::kCodeRefused) << "one fight back per entry";
    // The entry stays in the list once it is used and only changes its type, which is how a second
    // fight back can be told from the first.
    EXPECT_EQ(History(true).list[0].type, refserver::kBattleFightBack);

    HistoryInfos own = History(false);
    ASSERT_EQ(own.list.size(), 1u);
    EXPECT_EQ(own.list[0].type, refserver::kBattleFightBack);
    EXPECT_EQ(own.list[0].credit, 30);
    EXPECT_EQ(own.totalBattle, 1);
    // The heartbeat took 30 from a balance of 100 and the fight back returned it; nothing else moved.
    MoneyCheck money = CheckMoney(*harness.storage);
    EXPECT_EQ(money.mismatchedAccounts, 0);
    EXPECT_EQ(money.balanceSum, 100) << "the fight back returned what the heartbeat took";
}

}  // namespace
}  // namespace servertest
