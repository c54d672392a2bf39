// Red packets and withdrawals: amounts decided by the server, credited once, a threshold reachable by
// playing, withdrawals reviewed by the operator; and the token in front of all of it.
#include "ServerTestSupport.h"

#include "server/Admin.h"
#include "server/Postgres.h"
#include "server/Rules.h"

#include <gtest/gtest.h>

#include <sstream>

namespace servertest {
namespace {

using ThirdInnerSdk::BaseResponseInfo;
using ThirdInnerSdk::PostRedrawInfo;
using ThirdInnerSdk::PostRewardInfo;
using ThirdInnerSdk::RedrawHistoryData;

constexpr int64_t kDayMs = 86400000;

class RewardRules : public ::testing::Test {
protected:
    // The four reward values mean a first packet of 500, later ones from 40 to 90, and no daily
    // limit, since 0 turns it off. A derived fixture's tune replaces this one entirely, so it does
    // not get the threshold of 1000 either.
    explicit RewardRules(std::function<void(refserver::Economy&)> tune = [](refserver::Economy& economy) {
        economy.reward = {500, 40, 90, 0};
        economy.redraw.threshold = 1000;
    })
        : harness(std::move(tune)) {}

    // Serves both reward operations, which share a request and a reply record. A failure is
    // reported and gives a default record, so the calling test goes on.
    BaseResponseInfo Reward(OPERATION op) {
        HttpPackage reply = harness.Call(op, PostRewardInfo{100, "zh"}, token);
        EXPECT_TRUE(reply.IsSuccess()) << reply.code << " " << reply.msg;
        return reply.IsSuccess() ? DataOf<BaseResponseInfo>(reply) : BaseResponseInfo{};
    }
    // Expects success even where the rules turn the withdrawal down: that answer is a success
    // envelope too, told apart by its status and text.
    BaseResponseInfo Redraw(const std::string& payNumber = "pay@example.com", const std::string& name = "张三") {
        HttpPackage reply = harness.Call(OPERATION::PERFORM_REDRAW, PostRedrawInfo{100, payNumber, "13800000000", name}, token);
        EXPECT_TRUE(reply.IsSuccess()) << reply.code << " " << reply.msg;
        return reply.IsSuccess() ? DataOf<BaseResponseInfo>(reply) : BaseResponseInfo{};
    }
    // Plays red packets until the balance reaches `target`; returns how many it took.
    int PlayUntil(int32_t target) {
        int packets = 0;
        // A fresh account gets 500 first and 40 to 90 after that, so it reaches 1000 in 7 to 14
        // packets. The cap ends a loop that makes no progress, and a result of 1000 tells the
        // caller so.
        for (int32_t balance = 0; balance < target && packets < 1000; ++packets) {
            Reward(OPERATION::QUERY_REWARD);
            balance = Reward(OPERATION::PERFORM_REWARD).total;
        }
        return packets;
    }

    // Must stay above the token, whose initializer calls it.
    ServiceHarness harness;
    std::string token = harness.Start("device-1");
};

TEST_F(RewardRules, APacketIsDecidedOnceAndCreditedOnce) {
    BaseResponseInfo first = Reward(OPERATION::QUERY_REWARD);
    EXPECT_EQ(first.credit, 500) << "the first packet of an account";
    EXPECT_EQ(first.total, 0) << "not credited yet";
    EXPECT_EQ(Reward(OPERATION::QUERY_REWARD).credit, 500) << "asking again answers the same pending packet";

    BaseResponseInfo credited = Reward(OPERATION::PERFORM_REWARD);
    EXPECT_EQ(credited.credit, 500);
    EXPECT_EQ(credited.total, 500);
    // Nothing is pending now, so the call just reports the balance. Other tests here use
    // PERFORM_REWARD in this way to read it.
    BaseResponseInfo repeat = Reward(OPERATION::PERFORM_REWARD);
    EXPECT_EQ(repeat.credit, 0) << "a repeat credits nothing";
    EXPECT_EQ(repeat.total, 500) << "and tells the balance as it is";

    for (int i = 0; i < 20; ++i) {
        BaseResponseInfo next = Reward(OPERATION::QUERY_REWARD);
        EXPECT_GE(next.credit, 40);
        EXPECT_LE(next.credit, 90);
        EXPECT_EQ(Reward(OPERATION::PERFORM_REWARD).credit, next.credit);
    }
    MoneyCheck money = CheckMoney(*harness.storage);
    EXPECT_EQ(money.mismatchedAccounts, 0);
    // One row for the first packet and 20 from the loop make 21; the repeated query and the
    // repeated credit left no row.
    EXPECT_EQ(CountRows(*harness.storage, "ledger"), 21);
}

class DailyCappedRewards : public RewardRules {
protected:
    DailyCappedRewards() : RewardRules([](refserver::Economy& economy) { economy.reward = {500, 40, 90, 2}; }) {}
};

TEST_F(DailyCappedRewards, TheDailyLimitRefusesNewPacketsUntilTomorrow) {
    for (int i = 0; i < 2; ++i) {
        Reward(OPERATION::QUERY_REWARD);
        Reward(OPERATION::PERFORM_REWARD);
    }
    // The third packet of the day is over the limit of 2. It is asked for directly because
    // Reward() expects success.
    HttpPackage refused = harness.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}, token);
    EXPECT_EQ(refused.code, refserver::kCodeRefused);
    EXPECT_FALSE(refused.msg.empty());
    // A step of 24 hours reaches the next day whatever hour the clock stood at.
    harness.nowMs += kDayMs;
    EXPECT_GT(Reward(OPERATION::QUERY_REWARD).credit, 0);
}

TEST_F(RewardRules, TheThresholdIsReachedByPlayingAndAWithdrawalGoesUnderReview) {
    BaseResponseInfo early = Redraw();
    EXPECT_EQ(early.status, 0) << "below the threshold nothing is recorded";
    // The threshold of 1000 appears as 10.00元, so amounts are counted in hundredths of a yuan.
    EXPECT_NE(early.text.find("10.00元"), std::string::npos) << early.text;
    EXPECT_EQ(CountRows(*harness.storage, "withdrawals"), 0);

    int packets = PlayUntil(1000);
    ASSERT_LT(packets, 1000) << "the threshold must be reachable";
    int32_t balance = Reward(OPERATION::PERFORM_REWARD).total;

    BaseResponseInfo accepted = Redraw();
    EXPECT_EQ(accepted.status, refserver::kRedrawUnderReview);
    // Only the threshold is withdrawn, not the whole balance: 1040 would leave 40.
    EXPECT_EQ(accepted.total, balance - 1000) << "the amount leaves the balance";
    EXPECT_EQ(accepted.credit, 0);
    EXPECT_FALSE(accepted.text.empty());

    BaseResponseInfo again = Redraw();
    EXPECT_EQ(again.status, refserver::kRedrawUnderReview) << "one withdrawal under review at a time";
    EXPECT_EQ(again.total, accepted.total);

    HttpPackage history = harness.Call(OPERATION::REDRAW_HISTORY, PostRewardInfo{100, "zh"}, token);
    ASSERT_TRUE(history.IsSuccess());
    ASSERT_TRUE(history.data.is_array());
    ASSERT_EQ(history.data.size(), 1u);
    RedrawHistoryData entry = *ThirdInnerSdk::ParseRecord<RedrawHistoryData>(ThirdInnerSdk::DumpJson(history.data[0]));
    // A search from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(entry.redrawM.rfind("VP", 0), 0u) << entry.redrawM;
    EXPECT_EQ(entry.bonusT, harness.nowMs.load());
    EXPECT_EQ(CheckMoney(*harness.storage).mismatchedAccounts, 0);
}

TEST_F(RewardRules, TheOperatorFinishesOrFailsAWithdrawalAndAFailureGivesTheMoneyBack) {
    PlayUntil(2000);
    int32_t before = Reward(OPERATION::PERFORM_REWARD).total;
    ASSERT_EQ(Redraw().status, refserver::kRedrawUnderReview);

    // The operator's commands work on the harness's own database, so their effect shows in the
    // service's next replies.
    refserver::ServerConfig config = harness.AdminConfig();
    std::ostringstream out, err;
    ASSERT_EQ(refserver::RunAdmin(config, {"list-withdrawals"}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("pay@example.com"), std::string::npos) << "the operator needs the account to pay";
    EXPECT_NE(out.str().find("under-review"), std::string::npos);

    // The account's first withdrawal has id 1. A balance of 2030 would have dropped to 1030 and
    // now returns to 2030. Failing is final, so finishing the same id afterwards gives 1.
    ASSERT_EQ(refserver::RunAdmin(config, {"fail", "1"}, out, err), 0) << err.str();
    BaseResponseInfo afterFail = Reward(OPERATION::PERFORM_REWARD);
    EXPECT_EQ(afterFail.total, before) << "a failed withdrawal returns its amount";
    EXPECT_EQ(afterFail.status, refserver::kRedrawFailed);
    EXPECT_EQ(refserver::RunAdmin(config, {"finish", "1"}, out, err), 1) << "only a withdrawal under review settles";

    ASSERT_EQ(Redraw().status, refserver::kRedrawUnderReview);
    // Asking again after the failure made a new withdrawal with its own id, 2; the first is not
    // reopened.
    ASSERT_EQ(refserver::RunAdmin(config, {"finish", "2"}, out, err), 0) << err.str();
    BaseResponseInfo afterFinish = Reward(OPERATION::PERFORM_REWARD);
    EXPECT_EQ(afterFinish.status, refserver::kRedrawFinished);
    EXPECT_EQ(afterFinish.total, before - 1000);

    // Code 2 stands for arguments that cannot be used: no command, no id, "x" or -1 as an id, an
    // unknown command. A well-formed id that matches no withdrawal gives 1 instead.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"finish"}, {"finish", "x"}, {"fail", "-1"}, {"pay", "1"}}) {
        EXPECT_EQ(refserver::RunAdmin(config, args, out, err), 2);
    }
    EXPECT_EQ(refserver::RunAdmin(config, {"fail", "99"}, out, err), 1);
    EXPECT_EQ(CheckMoney(*harness.storage).mismatchedAccounts, 0);
}

TEST_F(RewardRules, ABoundPaymentAccountCannotBeChanged) {
    // After the first withdrawal at least 2000 - 1000 = 1000 is left, so the second request cannot
    // be turned down for the threshold.
    PlayUntil(2000);
    ASSERT_EQ(Redraw("first@example.com", "张三").status, refserver::kRedrawUnderReview);
    std::ostringstream out, err;
    // Settled before the next request, which would otherwise be refused for having a withdrawal
    // under review. Only the changed payment account is left as the reason.
    ASSERT_EQ(refserver::RunAdmin(harness.AdminConfig(), {"finish", "1"}, out, err), 0);
    int32_t balance = Reward(OPERATION::PERFORM_REWARD).total;
    BaseResponseInfo other = Redraw("other@example.com", "张三");
    EXPECT_EQ(other.total, balance);
    EXPECT_EQ(other.status, refserver::kRedrawFinished) << "refused: the status stays that of the last withdrawal";
    EXPECT_EQ(CountRows(*harness.storage, "withdrawals"), 1);
}

TEST_F(RewardRules, EveryOperationButTheStartNeedsTheCurrentToken) {
    std::string oldToken = token;
    // Starting the same device again ends the earlier token, which then serves as one of the bad
    // ones below.
    std::string newToken = harness.Start("device-1");
    ASSERT_NE(newToken, oldToken) << "a fresh token at every start";
    for (OPERATION op : ThirdInnerSdk::kAllOperations) {
        if (op == OPERATION::START_USER_ACCOUNT) continue;
        // The current token with one character added catches a comparison that looks at a prefix
        // only. The body lacks fields that PERFORM_REDRAW requires, yet the answer is about the
        // token, so the token is checked before the record.
        for (const std::string& bad : {std::string(), oldToken, std::string("forged"), newToken + "0"}) {
            HttpPackage reply = harness.CallText(PathOf(op), R"({"version":100,"type":1})", bad);
            EXPECT_EQ(reply.code, refserver::kCodeBadToken) << ThirdInnerSdk::OperationName(op) << " with '" << bad << "'";
        }
        // Only the token refusal is ruled out, because this one body does not suit every operation
        // and may be refused for other reasons.
        EXPECT_TRUE(harness.CallText(PathOf(op), R"({"version":100,"type":1})", newToken).code !=
                    refserver::kCodeBadToken)
            << ThirdInnerSdk::OperationName(op);
    }
}

TEST_F(RewardRules, BadRequestsAreRefusedAndWriteNothing) {
    struct Case {
        OPERATION op;
        const char* plain;
    };
    const std::vector<Case> cases = {
        {OPERATION::START_USER_ACCOUNT, R"({"version":100})"},
        {OPERATION::START_USER_ACCOUNT, R"({"uuid":5})"},
        {OPERATION::START_USER_ACCOUNT, R"([])"},
        {OPERATION::QUERY_REWARD, R"({"version":"100"})"},
        {OPERATION::PERFORM_REWARD, "not json"},
        {OPERATION::PERFORM_REDRAW, R"({"payNumber":"p"})"},
        {OPERATION::PERFORM_REDRAW, R"({"name":"n","payNumber":""})"},
        {OPERATION::BATTLE_START, R"({"type":5,"name":"x"})"},
        {OPERATION::BATTLE_START, R"({"type":0,"name":"x","credit":-5})"},
        {OPERATION::BATTLE_START, R"({"type":0,"sig":"1","name":"x"})"},
        {OPERATION::REVENGE_INFOS, R"({"type":3})"},
    };
    // With 2000 on the account a withdrawal would be affordable, so the PERFORM_REDRAW cases fail
    // on their records alone. The rows are counted after playing, which adds to the ledger itself.
    PlayUntil(2000);
    int64_t ledger = CountRows(*harness.storage, "ledger");
    int64_t accounts = CountRows(*harness.storage, "accounts");
    for (const Case& c : cases) {
        HttpPackage reply = harness.CallText(PathOf(c.op), c.plain, token);
        EXPECT_EQ(reply.code, refserver::kCodeBadRequest) << ThirdInnerSdk::OperationName(c.op) << " " << c.plain;
        EXPECT_FALSE(reply.HasData());
    }
    HttpPackage longUuid = harness.CallText(PathOf(OPERATION::START_USER_ACCOUNT),
                                            R"({"uuid":")" + std::string(500, 'u') + R"("})", "");
    EXPECT_EQ(longUuid.code, refserver::kCodeBadRequest);
    EXPECT_EQ(CountRows(*harness.storage, "ledger"), ledger);
    EXPECT_EQ(CountRows(*harness.storage, "accounts"), accounts);
    EXPECT_EQ(CountRows(*harness.storage, "withdrawals"), 0);
}

TEST(Storage, CreatesItsSchemaAndRefusesANewerOne) {
    TempDir dir;
    // The same database is opened three times: the first opening creates the tables, the second
    // must find them in place, and the third must be refused.
    refserver::Storage::Target database = testsupport::TestDatabase(dir.Path());
    { refserver::Storage storage(database, 1); }
    {
        refserver::Storage reopened(database, 2);
        refserver::Storage::Lease db = reopened.Acquire();
        EXPECT_EQ(db->SchemaVersion(), refserver::Storage::kSchemaVersion);
        EXPECT_EQ(CountRows(reopened, "account_changes"), 0) << "the last step's table is there";
        // These settings exist in SQLite only. WAL mode is kept in the database file, but
        // synchronous belongs to the connection and has to be set again each time one is opened.
        if (!reopened.IsPostgres()) {
            refserver::Query journal = db->Prepare("PRAGMA journal_mode");
            ASSERT_TRUE(journal.Step());
            EXPECT_EQ(journal.Text(0), "wal");
            refserver::Query synchronous = db->Prepare("PRAGMA synchronous");
            ASSERT_TRUE(synchronous.Step());
            EXPECT_EQ(synchronous.Int(0), 2) << "FULL";
        }
        // Poses as a newer server's schema for the opening below, so it comes after the checks
        // that need the real version.
        db->SetSchemaVersion(99);
    }
    try {
        refserver::Storage newer(database, 1);
        FAIL() << "a database from a newer server must be refused";
    } catch (const refserver::StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

TEST(Storage, PostgresNumbersTheParametersOutsideQuotedTexts) {
    // Only a question mark outside quotes becomes $1, $2 and so on. The last row has four of them,
    // two inside quoted texts, so its count is 2; the doubled quote in 'it''s ?' must not end the
    // text early.
    const struct {
        const char* sql;
        const char* numbered;
        int count;
    } cases[] = {
        {"SELECT 1", "SELECT 1", 0},
        {"UPDATE a SET b = ? WHERE id = ? AND c = 0", "UPDATE a SET b = $1 WHERE id = $2 AND c = 0", 2},
        {"SELECT '?' , ? FROM t WHERE k = 'it''s ?' AND v = ?", "SELECT '?' , $1 FROM t WHERE k = 'it''s ?' AND v = $2", 2},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the count is written even when it is 0, as for "SELECT 1".
        int count = -1;
        EXPECT_EQ(refserver::NumberedParameters(c.sql, &count), c.numbered);
        EXPECT_EQ(count, c.count) << c.sql;
    }
}

}  // namespace
}  // namespace servertest
