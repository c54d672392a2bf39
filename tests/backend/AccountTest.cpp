// The player account: the stored records, the money texts, the local credit that the server's reply then
// overrides, the red-packet milestones, and the login against the reference server over real TLS.

#include "BackendTestSupport.h"

#include "backend/BaseConfig.h"
#include "backend/BlockManager.h"
#include "backend/NumberHelper.h"
#include "backend/UserSetting.h"
#include "backend/VeskoTools.h"
#include "backend/VeskoUserData.h"
#include "backend/protocol/ReplyRecords.h"
#include "config/NumberConfig.h"
#include "config/SystemPrefs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace backendtest {
namespace {

using namespace ThirdInnerSdk;

// Adds a fresh BlockManager and freshly read preferences to the backend fixture. Both are shared
// by the whole process, so without the resets on either side a login or a stored record from one
// test would show up in the next.
class Account : public BackendClientTest {
protected:
    void SetUp() override {
        BlockManager::ResetForTests();
        SystemPrefs::Instance().Reload();
        BackendClientTest::SetUp();
    }
    void TearDown() override {
        // The base teardown removes the listeners, stops the engine and still writes to
        // BlockManager, so the reset comes after it.
        BackendClientTest::TearDown();
        BlockManager::ResetForTests();
        SystemPrefs::Instance().Reload();
    }
    static BlockManager& Manager() { return BlockManager::inst(); }
    static std::size_t Count(const std::string& name) {
        const std::vector<std::string> names = EventNames();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }
    // The flag is set only once the awaited download has finished, so a test can step frames until
    // it turns true. The routine keeps the bare pointer, which means the caller's variable must
    // outlive it.
    static engine::Routine RunDownload(bool* ended) {
        co_await ThirdInnerSdk::NumberHelper::RequestRemoteConfig([] {});
        *ended = true;
    }
    // With nothing stored, the default text "null" parses to a JSON null, and reading a field from
    // that with at() throws, so the test fails instead of comparing with a made-up value.
    static nlohmann::json Stored() {
        return nlohmann::json::parse(SystemPrefs::Instance().GetString(VeskoUserData::kStoreKey, "null"));
    }
};

// Amounts are whole hundredths of a yuan. Without decimals they are rounded, not cut off: 320
// gives 3 and 350 gives 4. With decimals 1234 gives 12.34, and a negative amount keeps its sign.
TEST(MoneyText, TwoDecimalsOrWholeYuan) {
    struct Case {
        int cash;
        bool hasFloat;
        const char* text;
    } cases[] = {{320, false, "3元"}, {350, false, "4元"},    {50, true, "0.50元"},  {1234, true, "12.34元"},
                 {-150, true, "-1.50元"}, {0, true, "0.00元"}, {100, true, "1.00元"}, {88, true, "0.88元"}};
    for (const Case& c : cases)
        EXPECT_EQ(VeskoTools::GetMoneyString(c.cash, c.hasFloat), c.text) << c.cash << " " << c.hasFloat;
}

TEST_F(Account, AFreshInstallHasAnEmptyRecordAtZero) {
    Manager().Init(true);
    // Peek reports a missing record as null, while UserData() below returns a usable one in the
    // same situation. Peek is asked first so that the check sees the state Init() left.
    EXPECT_EQ(Manager().PeekUserData(), nullptr) << "nothing stored yet";
    EXPECT_EQ(Manager().UserData().GetTotalCashStr(), "0.00元");
    EXPECT_EQ(Manager().UserData().status, BaseConfig::STATUS_RED_UNREACH);
}

TEST_F(Account, TheLocalCreditShowsAtOnceAndTheServersReplyWins) {
    Manager().Init(true);
    VeskoUserData& data = Manager().UserData();
    data.totalCash = 1000;
    data.curRewardCash = 88;
    // The offered packet is added to the balance on the spot, 1000 + 88 = 1088, and written to the
    // store without a server being involved.
    Manager().PerformReward();
    EXPECT_EQ(data.totalCash, 1088);
    EXPECT_EQ(Stored().at("totalCash"), 1088) << "kept before any reply";

    // The reply's first number is the new balance and its second the packet's amount. The balance
    // is replaced, not added to: 1088 becomes 1100 rather than 1188. Only this reply counts the
    // packet, so redPkgCnt goes to 1 here.
    UI::Message::Send(OPERATION::PERFORM_REWARD, std::any(BaseResponseInfo{1100, 100, 0, ""}));
    EXPECT_EQ(data.totalCash, 1100);
    EXPECT_EQ(data.curRewardCash, 100);
    EXPECT_EQ(data.redPkgCnt, 1);
    EXPECT_EQ(Stored().at("totalCash"), 1100);
    EXPECT_EQ(EventNamed("RED_SAVE_FINISH").params, (AnalyticsTexts{{"msg", "success"}, {"reward", "1"}, {"source", "OPEN_RED"}}));

    UI::Message::Send(OPERATION::PERFORM_REWARD, nullptr);  // a lost reply changes nothing
    EXPECT_EQ(data.totalCash, 1100);
    EXPECT_EQ(data.redPkgCnt, 1);
}

TEST_F(Account, MilestonesAtTheFirstFifthAndFiftyFirstPacketOnly) {
    Manager().Init(true);
    // countBefore is the number of packets before the reply, which then adds one. A count of 4
    // therefore becomes 5 and reports the fifth, while 49 becomes 50 and reports nothing, since
    // that milestone fires at 51.
    struct Case {
        int countBefore;
        const char* event;  // nullptr: no milestone
    } cases[] = {{0, "RedRecieveFirst"}, {4, "RedRecieveFive"}, {49, nullptr}, {50, "RedRecieveFifty"}, {51, nullptr}};
    for (const Case& c : cases) {
        Manager().UserData().redPkgCnt = c.countBefore;
        // The analytics log keeps growing through the loop, so its length is noted here and only
        // events after that point are looked at for this case.
        const std::size_t before = Events().size();
        UI::Message::Send(OPERATION::PERFORM_REWARD, std::any(BaseResponseInfo{10, 10, 0, ""}));
        std::vector<std::string> fresh;
        const std::vector<Event> events = Events();
        // rfind with position 0 matches only at the start of the name, so this picks out the
        // milestone events and skips others sent for the same reply.
        for (std::size_t i = before; i < events.size(); ++i)
            if (events[i].name.rfind("RedRecieve", 0) == 0) fresh.push_back(events[i].name);
        if (c.event)
            EXPECT_EQ(fresh, std::vector<std::string>{c.event}) << "packet " << c.countBefore + 1;
        else
            EXPECT_TRUE(fresh.empty()) << "packet " << c.countBefore + 1;
    }
}

TEST_F(Account, TheStoredRecordComesBackWithoutThePacketAndRestoresTheToken) {
    VeskoUserData saved;
    saved.token = "tok-1";
    saved.totalCash = 512;
    saved.curRewardCash = 30;
    saved.alipay = "pay@example.org";
    saved.SaveData();
    // Emptied so that the token checked below can only have come out of the stored record during
    // Init().
    UserSetting::token.clear();

    Manager().Init(true);
    ASSERT_NE(Manager().PeekUserData(), nullptr);
    EXPECT_EQ(Manager().PeekUserData()->totalCash, 512);
    // The 30 saved above is not carried over: an offered packet does not survive a restart, unlike
    // the balance.
    EXPECT_EQ(Manager().PeekUserData()->curRewardCash, 0);
    EXPECT_EQ(UserSetting::Token(), "tok-1");
    EXPECT_EQ(SystemPrefs::Instance().GetString(UserSetting::kTokenKey), "tok-1");
}

TEST_F(Account, InitTwiceChangesOnlyTheFlag) {
    Manager().Init(true);
    // A second registration would make a reply be handled twice, so the number of listeners has to
    // stay the same over the repeated Init().
    const std::size_t listeners = UI::Message::ListenerCount(OPERATION::START_USER_ACCOUNT);
    // Changed in memory only and not saved, so reading the record again would lose the 7 and give
    // the reload away.
    Manager().UserData().totalCash = 7;
    Manager().Init(false);
    EXPECT_FALSE(Manager().isEnable);
    EXPECT_EQ(UI::Message::ListenerCount(OPERATION::START_USER_ACCOUNT), listeners);
    EXPECT_EQ(Manager().UserData().totalCash, 7) << "the record is not read again";
    Manager().Init(true);
    EXPECT_TRUE(Manager().isEnable);
}

TEST_F(Account, LoginAgainstTheReferenceServerKeepsTokenAndRecordAndSendsOnce) {
    reference = std::make_unique<testsupport::RunningServer>();
    UseBackend(reference->Root());
    Manager().Init(true);
    Manager().Login();
    ASSERT_TRUE(StepUntil([] { return BlockManager::inst().isLogin; })) << "the account never started";
    // A few more frames give a surplus broadcast the chance to arrive, so the count of one means
    // exactly one and not merely the first.
    StepFrames(5);
    ASSERT_EQ(broadcasts.size(), 1u);

    // The same token has to be in four places: the record in memory, the settings, the preference
    // under its own key and the stored record.
    const std::string token = Manager().UserData().token;
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(UserSetting::Token(), token);
    EXPECT_EQ(SystemPrefs::Instance().GetString(UserSetting::kTokenKey), token);
    EXPECT_EQ(Stored().at("token"), token);
    EXPECT_GT(Manager().UserData().redrawCash, 0) << "the threshold comes with the account";
    EXPECT_EQ(Count("RED_OPEN_FINISH"), 1u) << "the balance at the start is reported";

    const std::string device = SystemPrefs::Instance().GetString(BlockManager::kDeviceKey);
    ASSERT_FALSE(device.empty()) << "the device record is stored";
    // Thirty frames leave time for a second login to show itself. isLogin is already true at this
    // point, and that must be enough to keep another start from being broadcast.
    Manager().Login();
    StepFrames(30);
    EXPECT_EQ(broadcasts.size(), 1u) << "a started account is not started again";
    EXPECT_EQ(Manager().CreatePostUser().uuid, nlohmann::json::parse(device).at("uuid")) << "the same device";
}

TEST_F(Account, ARedPacketRoundTripsWithTheServerDecidingTheAmount) {
    reference = std::make_unique<testsupport::RunningServer>();
    UseBackend(reference->Root());
    Manager().Init(true);
    Manager().Login();
    ASSERT_TRUE(StepUntil([] { return BlockManager::inst().isLogin; }));
    // Set by hand so that the check after the reply proves QueryReward() clears it.
    Manager().UserData().hasUnopenReward = true;
    Manager().QueryReward();
    // Counts run from the start of the test: the login is the first broadcast, the query the
    // second and the reward the third.
    ASSERT_TRUE(StepUntilBroadcasts(2));
    VeskoUserData& data = Manager().UserData();
    // Copied into a plain int because data refers to the live record, whose amount is overwritten
    // below.
    const int offered = data.curRewardCash;
    EXPECT_GT(offered, 0);
    EXPECT_FALSE(data.hasUnopenReward);

    data.curRewardCash = 999999;  // a forged amount is credited only until the server answers
    Manager().PerformReward();
    ASSERT_TRUE(StepUntilBroadcasts(3));
    EXPECT_EQ(data.totalCash, offered) << "the server's balance";
    EXPECT_EQ(data.redPkgCnt, 1);
}

TEST_F(Account, AWithdrawalKeepsTheAccountOnlyInTheRecord) {
    reference = std::make_unique<testsupport::RunningServer>([](refserver::ServerConfig& config) {
        // The test sets the threshold itself, so its outcome does not hang on the server's default
        // economy.
        config.economy.redraw.threshold = 1000;
    });
    UseBackend(reference->Root());
    Manager().Init(true);
    Manager().Login();
    ASSERT_TRUE(StepUntil([] { return BlockManager::inst().isLogin; }));
    Manager().QueryReward();
    ASSERT_TRUE(StepUntilBroadcasts(2));
    Manager().PerformReward();
    ASSERT_TRUE(StepUntilBroadcasts(3));
    // The withdrawal is the fourth broadcast, after login, query and reward, and each step waits
    // for the one before because it builds on the record that reply left.
    Manager().PerformRedraw("pay@example.org", "13800000000", "Li Lei");
    ASSERT_TRUE(StepUntilBroadcasts(4));
    EXPECT_EQ(Manager().UserData().status, BaseConfig::STATUS_RED_REACH_ING);
    EXPECT_EQ(Stored().at("alipay"), "pay@example.org");
    EXPECT_EQ(Stored().at("name"), "Li Lei");
    // Taken after the reply, so it covers the request, the answer and the analytics event for the
    // withdrawal. The personal details may stand in the stored record, but not in this text.
    const std::string everything = EverythingLoggedOrReported();
    for (const char* secret : {"pay@example.org", "13800000000", "Li Lei"})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " reached the log or analytics";
    EXPECT_EQ(Count("RED_REDRAW_SEND"), 1u);
}

}  // namespace
}  // namespace backendtest

namespace backendtest {
namespace {

// The served configuration switches the account: blockAB set, nothing is sent; empty, the login goes through.
TEST_F(Account, TheServedBlockABDecidesWhetherTheLoginIsSent) {
    struct Case {
        const char* document;
        bool enabled;
    } cases[] = {{R"({"isInited":true,"blockAB":"B"})", false}, {R"({"isInited":true,"blockAB":""})", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // The fixture's SetUp() runs once for both cases, so the manager and the recorded
        // broadcasts are reset here. Otherwise the second pass would start with state from the
        // first.
        BlockManager::ResetForTests();
        broadcasts.clear();
        // The folder is removed at the end of the pass, after the server reading from it has been
        // shut down by reference.reset().
        testsupport::TempDir served;
        const std::filesystem::path file = served.Path() / "android_config.json";
        std::ofstream(file) << c.document;
        reference = std::make_unique<testsupport::RunningServer>(
            [&](refserver::ServerConfig& config) { config.remoteConfigFile = file; });
        UseBackend(reference->Root());
        // Login is not called by the test itself but registered as the trigger, so that it runs on
        // the path the downloaded configuration decides.
        ThirdInnerSdk::NumberHelper::SetTriggerInit([] { BlockManager::inst().Login(); });
        bool ended = false;
        engine->StartRoutine(RunDownload(&ended));
        ASSERT_TRUE(StepUntil([&] { return ended; }));
        // The result is ignored on purpose, as the checks below decide. When a login is expected
        // the wait ends at the first broadcast, within 15 seconds; when none is, one second passes
        // to show that nothing comes.
        StepUntil([&] { return !broadcasts.empty(); }, c.enabled ? 15 : 1);
        StepFrames(10);
        // The trigger is shared by the whole process and would otherwise start a login in a later
        // test.
        ThirdInnerSdk::NumberHelper::SetTriggerInit(nullptr);

        EXPECT_EQ(Manager().isEnable, c.enabled);
        EXPECT_EQ(Manager().isLogin, c.enabled);
        EXPECT_EQ(broadcasts.size(), c.enabled ? 1u : 0u) << "a switched-off account sends nothing";
        reference.reset();
    }
    // Drops the process-wide number configuration, so that later tests do not run with the values
    // served here.
    corvan::NumberConfig::SetInstance(nullptr);
}

}  // namespace
}  // namespace backendtest
