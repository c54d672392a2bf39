// The battle manager against the reference server over real TLS on loopback: a lost rob is never reported and a
// won one is settled at the row's credit; a robbery by heartbeat shows the notice, and a fight back with
// no group held reports signature 0 and the credit won (0 when it fails), which the server accepts.

#include "ui/ViewTestSupport.h"

#include "backend/BlockManager.h"
#include "backend/UserSetting.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/VeskoDefine.h"
#include "battle/BattleManager.h"
#include "bus/Message.h"
#include "config/SystemPrefs.h"
#include "support/ReferenceServer.h"
#include "ui/DialogContext.h"

#include <nlohmann/json.hpp>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ThirdInnerSdk;

// Plays the client against a running server. Every test calls Start first; replies then collect in
// a list that Await searches, and frames must be stepped for them to arrive.
class BattleAgainstServer : public uitest::RealViews {
protected:
    ~BattleAgainstServer() override {
        engine::Resources::SetRoot({});
        SystemPrefs::Instance().Reload();
    }
    // The order matters: the server must run before its root can go into the settings, the
    // settings must be in place before the manager is initialised, and the listeners must be
    // registered before the first request. As the assertion returns only from here, a failed login
    // does not stop the caller.
    void Start(std::function<void(refserver::ServerConfig&)> tune) {
        server = std::make_unique<testsupport::RunningServer>(std::move(tune));
        VeskoSettings settings;
        settings.root = server->Root();
        // The server's certificate is issued by the development authority, so the client needs
        // this file to verify the TLS connection.
        settings.caFile = (testsupport::DevCerts() / "ca.pem").string();
        settings.KEY = testsupport::kKey;
        settings.IV = testsupport::kIv;
        VeskoDefine::Set(settings);
        SystemPrefs::Instance().Reload();
        // Only replies to these operations are recorded. Awaiting one that is not in the list
        // would run into the time limit.
        for (OPERATION op : {OPERATION::BATTLE_START, OPERATION::BATTLE_HEART, OPERATION::BATTLE_INFOS,
                             OPERATION::REVENGE_INFOS, OPERATION::BATTLE_HISTORY, OPERATION::PERFORM_REWARD,
                             OPERATION::QUERY_REWARD}) {
            // The listener captures this, so the subscription is kept in the fixture and not
            // beyond it.
            listening.push_back(UI::Message::AddListener(
                op, UI::Message::Listener([this, op](const std::any& payload) { replies.push_back({op, payload}); })));
        }
        BlockManager::inst().Init(true);
        Battles().Init();
        BlockManager::inst().Login();
        ASSERT_TRUE(WaitFor([] { return BlockManager::inst().isLogin; })) << "the login was never answered";
    }
    // Steps frames (with a short real pause, for the server's thread) until `done`; false after 15 s.
    bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // The condition is tested before the deadline and before any frame, so something already
        // true returns at once without a step.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits for the next reply of `op` and hands back its payload (empty when the request failed).
    std::any Await(OPERATION op) {
        // Replies recorded earlier do not count: with one already in the list, it waits for the
        // second. Call it straight after the request, before stepping frames, or the reply may be
        // taken for an old one.
        std::size_t seen = 0;
        for (const auto& reply : replies) seen += reply.first == op;
        EXPECT_TRUE(WaitFor([&] {
            std::size_t now = 0;
            for (const auto& reply : replies) now += reply.first == op;
            return now > seen;
        })) << OperationName(op) << " was never answered";
        // Searches from the back, so the newest reply wins when the operation was answered more
        // than once.
        for (auto it = replies.rbegin(); it != replies.rend(); ++it)
            if (it->first == op) return it->second;
        return {};
    }
    // The records the game sent under `op`, as the analytics saw them.
    std::vector<nlohmann::json> SentRecords(const std::string& op) {
        // Reads the events recorded since the last ClearEvents, so clear them before the step
        // whose records are to be counted.
        std::vector<nlohmann::json> sent;
        for (const auto& event : Events(op + "_SEND")) sent.push_back(nlohmann::json::parse(event.params.at("data")));
        return sent;
    }
    void RobFirstRow(bool won);
    void RobbedThenFightBack(bool won);
    static BattleManager& Battles() { return *BattleManager::GetSingleton(); }
    // The balance the client shows. The server's own figure comes back as total in a battle
    // result, and the tests compare the two.
    static int Balance() { return BlockManager::inst().UserData().totalCash; }

    std::unique_ptr<testsupport::RunningServer> server;
    std::vector<UI::Subscription> listening;
    std::vector<std::pair<OPERATION, std::any>> replies;
};

// One rob of the first row of a group whose robs all succeed (`won`) or all fail.
void BattleAgainstServer::RobFirstRow(bool won) {
    // A chance of 1 or 0 takes the luck out, so every row of the group has the outcome the test
    // asks for.
    Start([won](refserver::ServerConfig& config) { config.economy.battle.winChance = won ? 1.0 : 0.0; });
    ClearEvents();
    Battles().RequestBattleInfos();
    const std::any groupReply = Await(OPERATION::BATTLE_INFOS);
    // The pointer form of any_cast gives null for an empty or different payload instead of
    // throwing. The result points into groupReply, which therefore has to stay alive until the
    // signature is compared at the end.
    const auto* group = std::any_cast<BattleInfos>(&groupReply);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(Battles().UserData().lastNetInfo);
    ASSERT_FALSE(Battles().UserData().lastNetInfo->list.empty());
    BattleUserInfo row = Battles().UserData().lastNetInfo->list[0];
    // The outcome is already in the row when the group arrives; the duel only plays it out.
    ASSERT_EQ(row.result, won ? 1 : 0);
    const int left = Battles().UserData().leftBattleCnt;
    const int before = Balance();

    Battles().RequestBattlePlayer(row);
    EXPECT_EQ(Battles().UserData().leftBattleCnt, left - 1) << "the duel spends a battle either way";
    if (!won) {
        // Asked after the rob, the history answers after anything the rob could have sent.
        Battles().RequestHistory(false);
        Await(OPERATION::BATTLE_HISTORY);
        EXPECT_TRUE(SentRecords("BATTLE_START").empty()) << "a lost rob sends nothing";
        ASSERT_TRUE(Battles().battleHistorys);
        EXPECT_TRUE(Battles().battleHistorys->list.empty()) << "and the server counts no fight";
        EXPECT_EQ(Balance(), before);
        return;
    }
    // No frame has been stepped since the request, so the client has added the credit before any
    // answer from the server.
    EXPECT_EQ(Balance(), before + row.credit) << "shown at once";
    const std::any resultReply = Await(OPERATION::BATTLE_START);
    const auto* result = std::any_cast<BattleResult>(&resultReply);
    ASSERT_NE(result, nullptr) << "the server accepted the rob";
    EXPECT_EQ(result->total, before + row.credit) << "the server's balance moved by exactly the row's credit";
    const std::vector<nlohmann::json> sent = SentRecords("BATTLE_START");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("sig"), group->sig);
    // A rob goes out as type 0, a fight back as type 2.
    EXPECT_EQ(sent[0].at("type"), 0);
}

TEST_F(BattleAgainstServer, ALostRobIsNeverReported) { RobFirstRow(false); }

TEST_F(BattleAgainstServer, AWonRobIsSettledAtTheRowsCredit) { RobFirstRow(true); }

// A robbery by heartbeat, then a fight back against it, with no group held, that succeeds (`won`) or fails.
void BattleAgainstServer::RobbedThenFightBack(bool won) {
    // With a certain robbery and no minimum interval, the first heartbeat already robs the player,
    // so the test need not wait for one.
    Start([won](refserver::ServerConfig& config) {
        config.economy.battle.robChance = 1.0;
        config.economy.battle.robMinIntervalS = 0;
        config.economy.battle.revengeWinChance = won ? 1.0 : 0.0;
    });
    // Something to lose: the first red packet.
    BlockManager::inst().QueryReward();
    Await(OPERATION::QUERY_REWARD);
    BlockManager::inst().PerformReward();
    Await(OPERATION::PERFORM_REWARD);
    const int before = Balance();
    // With an empty balance there would be nothing to take, and the checks on the loss would prove
    // little.
    ASSERT_GT(before, 0);

    Battles().StartHeart();
    const std::any heartReply = Await(OPERATION::BATTLE_HEART);
        const auto* heart = std::any_cast<BattleHeart>(&heartReply);
    ASSERT_NE(heart, nullptr);
    ASSERT_EQ(heart->status, BattleDefine::STATUS_DELETED);
    // The client takes the loss off its own balance when the heartbeat's answer comes in.
    EXPECT_EQ(Balance(), before - heart->credit);
    auto notice = std::dynamic_pointer_cast<UI::DialogContext>(Stack().PeekOrNull());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->ViewType.Name, UI::UIType::BattleNotifyView.Name);
    EXPECT_NE(notice->content.find(heart->name), std::string::npos) << notice->content;

    // The flag chooses the list: true asks for the revenge entries, false for the battle history.
    Battles().RequestHistory(true);
    Await(OPERATION::REVENGE_INFOS);
    ASSERT_TRUE(Battles().revengeHistorys);
    ASSERT_EQ(Battles().revengeHistorys->list.size(), 1u);
    // A copy of the held entry. The request marks this copy as fought back and the manager's own
    // list too, which is why both are checked afterwards.
    HistoryUserInfo entry = Battles().revengeHistorys->list[0];
    ASSERT_EQ(entry.backResult, won ? 1 : 0);
    const int gain = won ? entry.backCredit : 0;
    // Binds only the won case; after a failed fight back the gain is 0 and there is nothing to
    // compare.
    ASSERT_TRUE(!won || gain == heart->credit) << "a won fight back takes back what was lost";
    ASSERT_FALSE(Battles().UserData().lastNetInfo) << "no group held";
    ClearEvents();

    // Taken after the loss. With 100 at first and 30 robbed this is 70; a won fight back brings it
    // to 100 again, a failed one leaves 70.
    const int robbed = Balance();
    Battles().RequestRevengePlayer(entry);
    EXPECT_EQ(entry.type, BattleDefine::TYPE_FIGHT_BACK);
    EXPECT_EQ(Battles().revengeHistorys->list[0].type, BattleDefine::TYPE_FIGHT_BACK) << "the held list too";
    const std::any resultReply = Await(OPERATION::BATTLE_START);
        const auto* result = std::any_cast<BattleResult>(&resultReply);
    ASSERT_NE(result, nullptr) << "the server accepted the fight back";
    EXPECT_EQ(result->credit, gain);
    EXPECT_EQ(result->total, robbed + gain) << "the server's balance agrees with the one shown";
    EXPECT_EQ(Balance(), robbed + gain);
    const std::vector<nlohmann::json> sent = SentRecords("BATTLE_START");
    // Unlike a lost rob, a failed fight back is reported as well, so one record is expected in
    // both cases.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("type"), 2);
    EXPECT_EQ(sent[0].at("credit"), gain) << "the credit won, 0 for a failed fight back";
    EXPECT_EQ(sent[0].at("sig"), 0) << "no group held: signature 0";
}

TEST_F(BattleAgainstServer, AHeartbeatRobberyShowsTheNoticeAndAFailedFightBackReportsCreditZero) {
    RobbedThenFightBack(false);
}

TEST_F(BattleAgainstServer, AWonFightBackTakesBackWhatWasLost) { RobbedThenFightBack(true); }

}  // namespace
