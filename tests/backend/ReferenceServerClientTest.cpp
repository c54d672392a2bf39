// The game's backend client against the reference server over real TLS on loopback: every operation round-trips
// and is broadcast under its key; refusals, a server that is not there and an untrusted certificate take the
// failure paths; secrets never reach the log or analytics.

#include "BackendTestSupport.h"

#include "backend/UserSetting.h"
#include "backend/protocol/AppVersion.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"
#include "lang/PlayerTips.h"

#include <nlohmann/json.hpp>

namespace backendtest {
namespace {

using namespace ThirdInnerSdk;

// The tests pass different ids, so each logs in as its own device. macAddress is left at its
// default.
PostUserInfo Device(const std::string& uuid) {
    PostUserInfo user;
    user.location = "CN";
    user.uuid = uuid;
    user.advertisingId = uuid;
    user.product = 1;
    user.version = ApplicationVersion();
    return user;
}

PostRewardInfo Reward() { return PostRewardInfo{ApplicationVersion(), "zh"}; }

class ReferenceServerClient : public BackendClientTest {
protected:
    // The server must be running before its root can be asked for and given to the client. A
    // test's changes to the configuration go in through `tune`, before the server starts.
    void StartServer(std::function<void(refserver::ServerConfig&)> tune = nullptr) {
        reference = std::make_unique<testsupport::RunningServer>(std::move(tune));
        UseBackend(reference->Root());
    }
    // Sends and waits for the one broadcast it causes.
    template <class T>
    std::size_t Exchange(OPERATION op, const T& record) {
        // Broadcasts are counted over the whole test, so the present size is the index that the
        // next one will get. With 3 seen, this waits for a fourth and returns 3, ready for
        // PayloadAt. The extra frames stepped while waiting let a duplicate show up as a fifth.
        const std::size_t index = broadcasts.size();
        Send(op, record);
        EXPECT_TRUE(StepUntilBroadcasts(index + 1)) << OperationName(op) << " was never answered";
        EXPECT_EQ(broadcasts.size(), index + 1) << "one request, one broadcast";
        // at() throws when nothing arrived, which ends the test instead of reading past the end.
        // The checks here are EXPECTs because the ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_EQ(broadcasts.at(index).op, op);
        return index;
    }
};

// The steps build on each other and can't be reordered: login gives the token, the reward gives
// the money to withdraw, the battle list gives the row to fight, and the fight gives the history
// entry.
TEST_F(ReferenceServerClient, EveryOperationRoundTripsAndIsBroadcastUnderItsKey) {
    StartServer([](refserver::ServerConfig& config) {
        config.economy.battle.winChance = 1.0;  // every row can be robbed, so a fight is accepted
        config.economy.redraw.threshold = 1000;  // the first red packet is enough to withdraw
    });

    auto account = PayloadAt<UserAccountSettings>(Exchange(OPERATION::START_USER_ACCOUNT, Device("device-a")));
    EXPECT_FALSE(account.token.empty());
    EXPECT_TRUE(account.newUser);
    EXPECT_EQ(account.redraw, 1000);
    // The later requests are made under this token. Without it the server answers 401, as the
    // refusal test below shows.
    UserSetting::SetToken(account.token);

    // Asking for the reward only quotes it: after the query and the credit the total is 3000, not
    // 6000.
    auto offered = PayloadAt<BaseResponseInfo>(Exchange(OPERATION::QUERY_REWARD, Reward()));
    EXPECT_EQ(offered.credit, 3000);
    auto credited = PayloadAt<BaseResponseInfo>(Exchange(OPERATION::PERFORM_REWARD, Reward()));
    EXPECT_EQ(credited.total, 3000);

    auto withdrawn = PayloadAt<BaseResponseInfo>(Exchange(
        OPERATION::PERFORM_REDRAW, PostRedrawInfo{ApplicationVersion(), "pay@example.org", "13800000000", "Li"}));
    // 3000 credited less the threshold of 1000 set above leaves 2000, which is also the starting
    // point for the fight's total.
    EXPECT_EQ(withdrawn.total, 2000);
    EXPECT_EQ(withdrawn.status, 1) << "under review";
    auto history = PayloadAt<std::vector<RedrawHistoryData>>(Exchange(OPERATION::REDRAW_HISTORY, Reward()));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_FALSE(history[0].redrawM.empty());
    EXPECT_GT(history[0].bonusT, 0);

    auto heart = PayloadAt<BattleHeart>(Exchange(OPERATION::BATTLE_HEART, BasePostInfo{ApplicationVersion()}));
    EXPECT_NE(heart.status, 11) << "robberies are off in the test server";
    auto infos = PayloadAt<BattleInfos>(Exchange(OPERATION::BATTLE_INFOS, BasePostInfo{ApplicationVersion()}));
    ASSERT_FALSE(infos.list.empty());
    EXPECT_NE(infos.sig, 0);
    // PayloadAt returns a copy, so this reference points into the local `infos` and stays valid
    // while further broadcasts are added to the vector.
    const BattleUserInfo& row = infos.list.front();
    // The fight repeats the signature, credit and name from the list just received, so it has to
    // follow BATTLE_INFOS. If the row offers 120, the total becomes 2000 + 120 = 2120.
    auto fought = PayloadAt<BattleResult>(Exchange(
        OPERATION::BATTLE_START, PostBattleStart{0, infos.sig, row.credit, row.name, ApplicationVersion()}));
    EXPECT_EQ(fought.credit, row.credit);
    EXPECT_EQ(fought.total, 2000 + row.credit);

    auto own = PayloadAt<HistoryInfos>(Exchange(OPERATION::BATTLE_HISTORY, PostBattleHistory{0, ApplicationVersion()}));
    ASSERT_EQ(own.list.size(), 1u);
    EXPECT_EQ(own.list[0].name, row.name);
    // The own history is asked for with type 0 and the revenge list with type 1. Nobody has robbed
    // this account, so the second list is empty.
    auto revenge = PayloadAt<HistoryInfos>(Exchange(OPERATION::REVENGE_INFOS, PostBattleHistory{1, ApplicationVersion()}));
    EXPECT_TRUE(revenge.list.empty());

    // Every request reported its sending and its answer; nothing failed.
    for (OPERATION op : kAllOperations) {
        const std::string name(OperationName(op));
        EXPECT_NO_THROW(EventNamed(name + "_SEND")) << name;
        // EventNamed throws when the event is missing. As the loop runs over the whole operation
        // table, a new operation fails here until the test above exercises it.
        Event answered = EventNamed(name + "_SUCC");
        EXPECT_EQ(answered.params.at("code"), "200") << name;
        // The login reply contains the token, so its event must come without the data member that
        // the other operations report.
        EXPECT_EQ(answered.params.count("data"), op == OPERATION::START_USER_ACCOUNT ? 0u : 1u) << name;
    }
    EXPECT_TRUE(tips.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u);
}

TEST_F(ReferenceServerClient, ARefusalShowsItsCodeAndTextAndBroadcastsNull) {
    StartServer();
    // No login yet: the server refuses the empty token.
    const std::size_t index = Exchange(OPERATION::QUERY_REWARD, Reward());
    EXPECT_FALSE(broadcasts[index].payload.has_value());

    // The trailing space belongs to the text in the toast and the log line. The analytics event
    // carries the code and the bare message separately.
    const std::string text = "[401]: 登录已失效，请重新进入游戏 ";
    EXPECT_EQ(tips, std::vector<std::string>{"网络异常:" + text});
    // _SUCC means that an answer arrived, whatever its code, so a refusal reports it first and
    // _SERVER_FAIL after it.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"QUERY_REWARD_SEND", "QUERY_REWARD_SUCC", "QUERY_REWARD_SERVER_FAIL"}));
    EXPECT_EQ(EventNamed("QUERY_REWARD_SUCC").params.at("code"), "401");
    EXPECT_EQ(EventNamed("QUERY_REWARD_SERVER_FAIL").params,
              (AnalyticsTexts{{"code", "401"}, {"error", "登录已失效，请重新进入游戏"}}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Http 请求失败: " + text + " url:" + reference->Root() +
                                                    "api/app/fc/award/wheel?"),
              1u);
}

TEST_F(ReferenceServerClient, NoServerOrAnUntrustedOneTakeTheNetworkFailurePath) {
    // This server does run and accept connections, but with a certificate from another authority
    // than the test CA the client trusts. The second case therefore fails in the TLS handshake,
    // not for want of a listener.
    StartServer([](refserver::ServerConfig& config) {
        config.certFile = testsupport::OtherDevCerts() / "server.pem";
        config.keyFile = testsupport::OtherDevCerts() / "server.key";
    });
    struct Case {
        const char* what;
        std::string root;
        const char* errorFragment;
    };
    const Case cases[] = {
        {"nothing listens", "https://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/", "onnect"},
        {"a certificate the client does not trust", reference->Root(), "certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one fixture, and the checks below use exact counts and index 0, so what
        // the first case recorded has to go before the second starts.
        broadcasts.clear();
        ThirdInnerSdk::DesktopAnalyticsLog::Instance().Clear();
        tips.clear();
        log.Clear();
        UseBackend(c.root);

        Send(OPERATION::START_USER_ACCOUNT, Device("device-b"));
        ASSERT_TRUE(StepUntilBroadcasts(1));
        ASSERT_EQ(broadcasts.size(), 1u);
        EXPECT_EQ(broadcasts[0].op, OPERATION::START_USER_ACCOUNT);
        EXPECT_FALSE(broadcasts[0].payload.has_value());

        // Without an answer there is no _SUCC event, which is what tells a network failure from a
        // refusal by the server.
        EXPECT_EQ(EventNames(), (std::vector<std::string>{"START_USER_ACCOUNT_SEND", "START_USER_ACCOUNT_NET_FAIL"}));
        Event failed = EventNamed("START_USER_ACCOUNT_NET_FAIL");
        // The wording comes from the network layer, so the test takes it from the event and then
        // requires the same text in the toast and the log.
        const std::string error = failed.params.at("error");
        EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
        // rfind with position 0 tests for a prefix: the URL must start with the root and path,
        // while the query after the question mark is left open.
        EXPECT_EQ(failed.params.at("url").rfind(c.root + "api/app/fc/user/start?", 0), 0u) << failed.params.at("url");
        EXPECT_EQ(tips, std::vector<std::string>{"网络异常:" + error});
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "Http 请求失败: " + error + " url:" + failed.params.at("url")), 1u);
    }
}

TEST_F(ReferenceServerClient, SecretsNeverReachTheLogOrAnalytics) {
    // The lower threshold lets a single reward cover the withdrawal. If it were refused, the
    // search below would say little about a successful one.
    StartServer([](refserver::ServerConfig& config) { config.economy.redraw.threshold = 1000; });
    auto account = PayloadAt<UserAccountSettings>(Exchange(OPERATION::START_USER_ACCOUNT, Device("device-c")));
    // An empty token would be found in any text, and a very short one might turn up by chance, so
    // the search below needs a long one.
    ASSERT_GE(account.token.size(), 16u);
    UserSetting::SetToken(account.token);
    Exchange(OPERATION::QUERY_REWARD, Reward());
    Exchange(OPERATION::PERFORM_REWARD, Reward());
    const std::string payNumber = "payacct-4711@example.org", phone = "13912345678", holder = "HolderNameZhang";
    auto reply = PayloadAt<BaseResponseInfo>(
        Exchange(OPERATION::PERFORM_REDRAW, PostRedrawInfo{ApplicationVersion(), payNumber, phone, holder}));
    EXPECT_EQ(reply.status, 1) << "the withdrawal went through, so the data did reach the server";

    // A token the server does not know is refused, down the failure path, which must not show it either.
    UserSetting::SetToken(account.token + "-stale");
    Exchange(OPERATION::QUERY_REWARD, Reward());

    const std::string everything = EverythingLoggedOrReported();
    for (const std::string& secret : {account.token, payNumber, phone, holder})
        EXPECT_EQ(everything.find(secret), std::string::npos) << "leaked: " << secret;
    // The withdrawal is still reported, with its secrets masked.
    const std::string sent = EventNamed("PERFORM_REDRAW_SEND").params.at("data");
    // Parsing the text first makes the comparison independent of member order. The version must
    // stay readable while the three personal members are replaced.
    EXPECT_EQ(nlohmann::json::parse(sent), (nlohmann::json{{"version", ApplicationVersion()},
                                                           {"payNumber", "***"},
                                                           {"phoneNumber", "***"},
                                                           {"name", "***"}}));
}

}  // namespace
}  // namespace backendtest
