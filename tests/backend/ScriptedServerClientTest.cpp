// The backend client against a small recording test server on loopback (real TLS): the request's URL, headers
// and body on the wire, reply shapes the reference server never sends, completion order, the time-out, and
// replies that cannot be read.

#include "BackendTestSupport.h"

#include "backend/BlockManager.h"
#include "backend/SecretMask.h"
#include "backend/UserSetting.h"
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/AppVersion.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"
#include "lang/PlayerTips.h"
#include "util/GameUtil.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <random>

namespace backendtest {
namespace {

using namespace ThirdInnerSdk;
using testsupport::CannedReply;
using testsupport::RecordedRequest;

// The data goes in as raw text and is not parsed here, so a test can pass JSON that is broken or
// of the wrong shape and have it reach the client exactly as written.
std::string SuccessEnvelope(const std::string& data) { return R"({"msg":"","code":200,"data":)" + data + "}"; }

// Fills only the status and the body. A test that needs a delayed answer, or none at all, sets
// those fields on the reply itself.
CannedReply Reply(std::string body, int status = 200) {
    CannedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Each test supplies a handler that decides the answer per request, then drives the client frame
// by frame and looks at the broadcasts, the log and the requests the server recorded.
class ScriptedServerClient : public BackendClientTest {
protected:
    // The server has to exist before UseBackend runs, because the root handed to the client is
    // taken from the running server.
    void StartScripted(testsupport::LoopbackHttpsServer::Handler handler) {
        scripted = std::make_unique<testsupport::LoopbackHttpsServer>(std::move(handler));
        UseBackend(scripted->Root());
    }
};

// The same record is sent twice, without a token and then with one, so the token header is what is
// expected to differ between the two recorded requests.
TEST_F(ScriptedServerClient, TheRequestOnTheWire) {
    StartScripted([](const RecordedRequest&) {
        return Reply(Enciphered(SuccessEnvelope(R"({"total":5,"credit":5,"status":0,"text":""})")));
    });
    // This reading and the one taken after the first broadcast bracket the moment the request was
    // built. The second must wait for that broadcast, or the stamp in the URL could lie outside
    // the bracket.
    const std::int64_t before = GameUtil::Time::GetMillisecondsByUtcNow();
    Send(OPERATION::QUERY_REWARD, PostRewardInfo{ApplicationVersion(), "zh"});
    ASSERT_TRUE(StepUntilBroadcasts(1));
    const std::int64_t after = GameUtil::Time::GetMillisecondsByUtcNow();
    // Set only after the first exchange has finished, so that the first request is certain to have
    // gone out without it.
    UserSetting::SetToken("token-after-login");
    Send(OPERATION::QUERY_REWARD, PostRewardInfo{ApplicationVersion(), "zh"});
    ASSERT_TRUE(StepUntilBroadcasts(2));

    std::vector<RecordedRequest> requests = scripted->Requests();
    ASSERT_EQ(requests.size(), 2u);
    const RecordedRequest& first = requests[0];
    EXPECT_EQ(first.method, "POST");
    const std::string prefix = "/api/app/fc/award/wheel?";
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". It
    // is an ASSERT because the substr below relies on the target being at least as long as the
    // prefix.
    ASSERT_EQ(first.target.rfind(prefix, 0), 0u) << first.target;
    const std::int64_t stamp = std::stoll(first.target.substr(prefix.size()));
    // The bracket is widened by one millisecond on each side, so a stamp that is off by a single
    // rounding step still passes.
    EXPECT_GE(stamp, before - 1);
    EXPECT_LE(stamp, after + 1);
    EXPECT_EQ(first.Header("User-Agent"), "Android Client");
    EXPECT_EQ(first.Header("Content-Type"), "application/json;charset=utf-8");
    // Before login the token goes out empty; the salt always does.
    auto hasLine = [](const RecordedRequest& request, const std::string& line) {
        // Whole lines are compared, so "token:" matches only a header that is present and has
        // nothing after the colon. A missing header and one with a value both fail.
        return std::find(request.headerLines.begin(), request.headerLines.end(), line) != request.headerLines.end();
    };
    EXPECT_TRUE(hasLine(first, "token:")) << "the token header is sent with an empty value";
    EXPECT_TRUE(hasLine(first, "salt:"));
    // With an Expect header a client may hold its body back until the server sends an interim
    // answer, so the request must go out without one.
    EXPECT_FALSE(first.HasHeader("Expect"));
    // The body is Base64 text, not JSON, although the content type says JSON.
    EXPECT_TRUE(nlohmann::json::parse(first.body, nullptr, false).is_discarded());
    // These are the Base64 letters plus the padding sign. Line breaks are not among them, so a
    // body wrapped over several lines would fail too.
    EXPECT_EQ(first.body.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    // Deciphering the body and comparing it with the record's own text checks key, IV, encoding
    // and serialisation in one step.
    EXPECT_EQ(AesUtil::decryptWithAES(testsupport::kKey, testsupport::kIv, first.body),
              WriteRecord(PostRewardInfo{ApplicationVersion(), "zh"}));

    EXPECT_EQ(requests[1].Header("token"), "token-after-login");
}

// Covers two reply shapes that are not plain cipher text around valid JSON: cipher text inside
// quotes, and a history whose last member has a name but no value. Both must be read without an
// error line.
TEST_F(ScriptedServerClient, RepliesInQuotesAndHistoriesWithAMemberWithoutValueAreRead) {
    // "list" is followed directly by the closing brace, so a JSON parser refuses the whole text.
    // The two totals before it must still arrive, and the list must come out empty.
    const std::string broken = R"({"totalBattle":3,"totalRevenge":1,"list":})";
    StartScripted([&](const RecordedRequest& request) {
        // Both history operations post to a path with this ending, so one branch answers both. The
        // heartbeat falls through to the quoted reply.
        if (request.path.ends_with("world/history")) return Reply(Enciphered(SuccessEnvelope(broken)));
        // A reply wrapped in quotes, as a JSON string of the cipher text.
        return Reply("\"" + Enciphered(SuccessEnvelope(R"({"status":11,"text":"t","name":"n","credit":40})")) + "\"");
    });
    Send(OPERATION::BATTLE_HEART, BasePostInfo{ApplicationVersion()});
    ASSERT_TRUE(StepUntilBroadcasts(1));
    EXPECT_EQ(PayloadAt<BattleHeart>(0).credit, 40);

    Send(OPERATION::BATTLE_HISTORY, PostBattleHistory{0, ApplicationVersion()});
    ASSERT_TRUE(StepUntilBroadcasts(2));
    Send(OPERATION::REVENGE_INFOS, PostBattleHistory{1, ApplicationVersion()});
    ASSERT_TRUE(StepUntilBroadcasts(3));
    // Broadcast 0 is the heartbeat. 1 and 2 are the two histories, which got the same text and
    // must give the same record.
    for (std::size_t i : {1u, 2u}) {
        HistoryInfos history = PayloadAt<HistoryInfos>(i);
        EXPECT_EQ(history.totalBattle, 3);
        EXPECT_EQ(history.totalRevenge, 1);
        EXPECT_TRUE(history.list.empty());
    }
    // Path and reply are identical for the two requests, so the operation in the broadcast is the
    // only thing that tells a listener which history it received.
    EXPECT_EQ(broadcasts[1].op, OPERATION::BATTLE_HISTORY);
    EXPECT_EQ(broadcasts[2].op, OPERATION::REVENGE_INFOS);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u);

    // The handlers repair the data text themselves as well.
    VeskoHttp::GetSingleton()->handers.at(OPERATION::REVENGE_INFOS)(R"({"totalBattle":1,"x":{"y":},"list":})");
    // The handler was called directly, with no server or cipher in between, and broadcasts before
    // it returns. The count is therefore checked without stepping: three earlier broadcasts plus
    // this one.
    ASSERT_EQ(broadcasts.size(), 4u);
    EXPECT_EQ(PayloadAt<HistoryInfos>(3).totalBattle, 1);
    // Every missing value is filled with an empty array, inside a nested object as well as at the
    // end: both places where a colon meets a closing brace become ":[]}".
    EXPECT_EQ(VeskoHandler::RepairHistoryText(R"({"a":},"b":})"), R"({"a":[]},"b":[]})");
}

// Two requests are in flight together and the earlier one is answered later. A broadcast must
// follow its own reply and not wait for requests that were sent before it.
TEST_F(ScriptedServerClient, RequestsInFlightAreBroadcastInTheOrderTheyComplete) {
    // Atomic because the server's handler raises it while the test's waiting condition reads it.
    std::atomic<int> arrived{0};
    StartScripted([&](const RecordedRequest&) {
        const int number = ++arrived;
        // The credit carries the arrival number, so each broadcast shows which request it belongs
        // to.
        CannedReply reply = Reply(Enciphered(SuccessEnvelope(R"({"status":0,"credit":)" + std::to_string(number) + "}")));
        if (number == 1) reply.delaySeconds = 0.5;  // the first one answers last
        return reply;
    });
    Send(OPERATION::BATTLE_HEART, BasePostInfo{ApplicationVersion()});
    // The second request is held until the first has reached the server. Otherwise the two could
    // arrive swapped and the delay would fall on the wrong one.
    ASSERT_TRUE(StepUntil([&] { return arrived == 1; }));
    Send(OPERATION::BATTLE_HEART, BasePostInfo{ApplicationVersion()});
    ASSERT_TRUE(StepUntilBroadcasts(2));
    ASSERT_EQ(broadcasts.size(), 2u);
    // Request 2 is answered at once and request 1 half a second later, so the credits come out as
    // 2, then 1.
    EXPECT_EQ(PayloadAt<BattleHeart>(0).credit, 2);
    EXPECT_EQ(PayloadAt<BattleHeart>(1).credit, 1);
}

TEST_F(ScriptedServerClient, AReplySlowerThanTheTimeOutTakesTheNetworkFailurePath) {
    StartScripted([](const RecordedRequest&) {
        CannedReply reply;
        reply.never = true;
        return reply;
    });
    // Shortened before the request is sent, so that this request is already subject to it.
    VeskoHttp::SetTimeoutSeconds(1.0);
    Send(OPERATION::BATTLE_INFOS, BasePostInfo{ApplicationVersion()});
    const std::uint64_t startFrame = engine->FrameCount();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(StepUntilBroadcasts(1));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The clock starts after Send has returned, so the measured wait can be slightly shorter than
    // the full second. The bound leaves 0.05 seconds for that.
    EXPECT_GE(waited, 0.95);
    EXPECT_GT(engine->FrameCount() - startFrame, 20u) << "frames went on while the request waited";
    // A network failure is still broadcast, with an empty payload, so listeners learn that the
    // request ended. This differs from a reply that arrives but cannot be read, which broadcasts
    // nothing.
    EXPECT_FALSE(broadcasts[0].payload.has_value());
    const std::string error = EventNamed("BATTLE_INFOS_NET_FAIL").params.at("error");
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;
    // The player's tip must be this prefix followed by the same error text that the failure event
    // reports.
    EXPECT_EQ(tips, std::vector<std::string>{"网络异常:" + error});
}

TEST_F(ScriptedServerClient, RepliesThatCannotBeReadEndWithAnErrorAndNoBroadcast) {
    // The handler holds these two by reference, so one server serves all the cases: each case
    // changes them before it sends its request.
    std::string reply;
    int status = 200;
    StartScripted([&](const RecordedRequest&) { return Reply(reply, status); });
    // Well-formed cipher text that only the key makes unreadable. Deciphering with the wrong key
    // may fail outright or give meaningless bytes, so its case below expects just the beginning
    // that the error lines have in common.
    const std::string otherKey = AesUtil::encryptWithAES("AnotherKey1234", testsupport::kIv, SuccessEnvelope("{}")).value();
    std::string binary;
    // All 256 byte values, the zero byte included. Appending one character at a time keeps that
    // zero inside the string instead of ending it.
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* log;
    };
    // The cases follow the stages of reading: decipher, parse the envelope, find the data, build
    // the record. "QUJDREVGRw==" is valid Base64, but its 12 characters with two padding signs
    // give 7 bytes, not a multiple of the 16-byte AES block. The error page shows that a status of
    // 500 still leads to the deciphering error.
    const Case cases[] = {
        {"not Base64", "this is not base64 !!", 200, "Http 回复无法解密"},
        {"an empty reply", "", 200, "Http 回复无法解密"},
        {"not whole blocks", "QUJDREVGRw==", 200, "Http 回复无法解密"},
        {"raw bytes", binary, 200, "Http 回复无法解密"},
        {"a plain error page", "<html>Internal error</html>", 500, "Http 回复无法解密"},
        {"another key", otherKey, 200, "Http 回复"},
        {"deciphers to text", Enciphered("hello"), 200, "Http 回复无法解析"},
        {"deciphers to an array", Enciphered("[1,2,3]"), 200, "Http 回复无法解析"},
        {"a code that is a text", Enciphered(R"({"code":"200","data":{}})"), 200, "Http 回复无法解析"},
        {"success without data", Enciphered(R"({"msg":"","code":200})"), 200, "Http 回复没有数据"},
        {"data of the wrong shape", Enciphered(SuccessEnvelope("[1]")), 200, "Http 回复数据无法解析"},
        {"a member of the wrong type", Enciphered(SuccessEnvelope(R"({"total":"lots"})")), 200, "Http 回复数据无法解析"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        broadcasts.clear();
        log.Clear();
        tips.clear();
        reply = c.body;
        status = c.status;
        // The server's count keeps growing over the cases, so each one compares with its own
        // starting value. Exactly one more means the client did not retry.
        const std::size_t before = scripted->RequestCount();
        Send(OPERATION::QUERY_REWARD, PostRewardInfo{ApplicationVersion(), "zh"});
        // Nothing is broadcast in these cases, so the error line is the only sign that the reply
        // has been dealt with.
        ASSERT_TRUE(StepUntil([&] { return log.Count(engine::LogLevel::Error, c.log) > 0; }))
            << "no error line '" << c.log << "'";
        // A few more frames give a late broadcast or a second request the chance to show up before
        // their absence is checked.
        StepFrames(5);
        EXPECT_EQ(scripted->RequestCount(), before + 1);
        EXPECT_TRUE(broadcasts.empty()) << "nothing is broadcast for a reply that cannot be read";
        EXPECT_TRUE(tips.empty());
    }

    // Mutations of a good reply, of its cipher text or of the text inside: whatever the bytes, the client
    // answers with a record or an error line.
    const std::string plain = SuccessEnvelope(R"({"total":1,"credit":2,"status":0,"text":"ok"})");
    const std::string good = Enciphered(plain);
    // The seed is fixed and this generator's sequence is set by the standard, so a failing round
    // number leads to the same mutation on the next run.
    std::mt19937 random(20240131);
    // Overwrites one to four bytes and, about one time in three, cuts the text to a shorter length
    // that may be zero. The text passed in must not be empty, as its size is used as a divisor.
    auto mutate = [&](std::string text) {
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) text[random() % text.size()] = static_cast<char>(random() % 256);
        if (random() % 3 == 0) text.resize(random() % text.size());
        return text;
    };
    for (int round = 0; round < 60; ++round) {
        // Even rounds damage the cipher text. Odd rounds damage the plain text and encipher it
        // afterwards, so deciphering succeeds and the damage reaches the JSON parser.
        reply = round % 2 == 0 ? mutate(good) : Enciphered(mutate(plain));
        broadcasts.clear();
        log.Clear();
        Send(OPERATION::QUERY_REWARD, PostRewardInfo{ApplicationVersion(), "zh"});
        // Some mutations leave a readable reply, for example a changed letter inside "ok". Either
        // outcome ends the round; only silence fails it.
        ASSERT_TRUE(StepUntil([&] { return !broadcasts.empty() || log.Count(engine::LogLevel::Error, "Http 回复") > 0; }))
            << "round " << round;
    }
}

// The first start brings a token and the second an empty one. Listeners get the real token in the
// record, while the log and the analytics events must not contain it.
TEST_F(ScriptedServerClient, AStartWithoutTokenIsReportedAndItsDataNeverCarriesTheToken) {
    const std::string withToken = R"({"id":7,"token":"tok-0123456789abcdef","newUser":true,"total":0})";
    const std::string withoutToken = R"({"id":8,"token":"","newUser":false,"total":12})";
    std::atomic<int> count{0};
    StartScripted([&](const RecordedRequest&) {
        return Reply(Enciphered(SuccessEnvelope(++count == 1 ? withToken : withoutToken)));
    });
    Send(OPERATION::START_USER_ACCOUNT, PostUserInfo{"CN", "", "u", "a", 1, ApplicationVersion()});
    ASSERT_TRUE(StepUntilBroadcasts(1));
    EXPECT_EQ(PayloadAt<UserAccountSettings>(0).token, "tok-0123456789abcdef");
    Send(OPERATION::START_USER_ACCOUNT, PostUserInfo{"CN", "", "u", "a", 1, ApplicationVersion()});
    ASSERT_TRUE(StepUntilBroadcasts(2));
    EXPECT_EQ(PayloadAt<UserAccountSettings>(1).total, 12);

    // The missing-token event appears once, after the second success event, so it is an addition
    // to the normal success report and does not replace it.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"START_USER_ACCOUNT_SEND", "START_USER_ACCOUNT_SUCC",
                                                       "START_USER_ACCOUNT_SEND", "START_USER_ACCOUNT_SUCC",
                                                       "RED_START_USER_TOKEN_ISNULL"}));
    // The whole parameter map is compared, so putting any of the reply's data into the success
    // event would fail here.
    EXPECT_EQ(EventNamed("START_USER_ACCOUNT_SUCC").params, (AnalyticsTexts{{"code", "200"}}));
    // Both sides are parsed first, so spacing and member order do not matter. The empty token
    // stays empty in the report and is not replaced by a mask.
    EXPECT_EQ(nlohmann::json::parse(EventNamed("RED_START_USER_TOKEN_ISNULL").params.at("data")),
              nlohmann::json::parse(withoutToken));
    EXPECT_EQ(EverythingLoggedOrReported().find("tok-0123456789abcdef"), std::string::npos);
}

TEST_F(ScriptedServerClient, TheAccountSendsOnlyWhileTheBackendIsEnabled) {
    StartScripted([](const RecordedRequest&) {
        return Reply(Enciphered(SuccessEnvelope(R"({"total":1,"credit":1,"status":0,"text":""})")));
    });
    BlockManager::inst().isEnable = false;
    BlockManager::inst().SendHttpPost(OPERATION::QUERY_REWARD, PostRewardInfo{ApplicationVersion(), "zh"});
    // That nothing happens cannot be waited for, so a fixed number of frames is given in which a
    // request would have gone out.
    StepFrames(30);
    EXPECT_EQ(scripted->RequestCount(), 0u);
    EXPECT_TRUE(broadcasts.empty());
    // The switch acts before any reporting: a held-back request leaves no send event either.
    EXPECT_TRUE(Events().empty());

    BlockManager::inst().isEnable = true;
    BlockManager::inst().SendHttpPost(OPERATION::QUERY_REWARD, PostRewardInfo{ApplicationVersion(), "zh"});
    ASSERT_TRUE(StepUntilBroadcasts(1));
    ASSERT_EQ(scripted->RequestCount(), 1u);
    // The record sent through BlockManager must reach the wire in the same form as one sent
    // directly.
    EXPECT_EQ(AesUtil::decryptWithAES(testsupport::kKey, testsupport::kIv, scripted->Requests()[0].body),
              WriteRecord(PostRewardInfo{ApplicationVersion(), "zh"}));
    EXPECT_EQ(PayloadAt<BaseResponseInfo>(0).total, 1);
}

TEST_F(ScriptedServerClient, TheRootAndCaFileCanBeOverriddenAndNoRootSendsNothing) {
    StartScripted([](const RecordedRequest&) {
        return Reply(Enciphered(SuccessEnvelope(R"({"status":0})")));
    });
    // Settings without a root: nothing goes out, nothing is broadcast.
    UseBackend("", testsupport::OtherDevCerts() / "ca.pem");
    Send(OPERATION::BATTLE_HEART, BasePostInfo{ApplicationVersion()});
    StepFrames(20);
    // The scripted server is running, but the settings no longer name it, so a request arriving
    // here would mean that an old root was still in use.
    EXPECT_EQ(scripted->RequestCount(), 0u);
    EXPECT_TRUE(broadcasts.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no backend root is configured"), 1u);

    // The host's overrides win over the settings (whose CA would not trust this server).
    VeskoHttp::SetRootOverride(scripted->Root().substr(0, scripted->Root().size() - 1));
    VeskoHttp::SetCaFileOverride((testsupport::DevCerts() / "ca.pem").string());
    // The override was given without its last character, the closing slash. The URL still has it,
    // so the client adds a missing slash before it appends the path.
    EXPECT_EQ(VeskoHttp::URL(OPERATION::BATTLE_HEART), scripted->Root() + "api/app/fc/world/heart");
    Send(OPERATION::BATTLE_HEART, BasePostInfo{ApplicationVersion()});
    ASSERT_TRUE(StepUntilBroadcasts(1));
    // The reply holds nothing but a status, which is enough to build the record: the other members
    // may be missing.
    EXPECT_NO_THROW(PayloadAt<BattleHeart>(0));
}

TEST(SecretMask, MasksTheSecretsOfEachOperation) {
    struct Case {
        OPERATION op;
        std::string json;
        std::string masked;
    };
    // What is masked depends on the operation: "name" is hidden for PERFORM_REDRAW but stays for
    // BATTLE_START. A token is found at any depth, also inside a list. Empty and null values stay
    // as they are, text without anything to hide keeps its spacing, and text that is not JSON is
    // replaced as a whole.
    const Case cases[] = {
        {OPERATION::PERFORM_REDRAW, R"({"version":1,"payNumber":"p","phoneNumber":"t","name":"n"})",
         R"({"version":1,"payNumber":"***","phoneNumber":"***","name":"***"})"},
        {OPERATION::PERFORM_REDRAW, R"({"payNumber":"","name":null})", R"({"payNumber":"","name":null})"},
        {OPERATION::BATTLE_START, R"({"name":"opponent","credit":5})", R"({"name":"opponent","credit":5})"},
        {OPERATION::START_USER_ACCOUNT, R"({"msg":"","code":200,"data":{"id":1,"token":"secret"}})",
         R"({"msg":"","code":200,"data":{"id":1,"token":"***"}})"},
        {OPERATION::BATTLE_INFOS, R"({"list":[{"token":"x"}]})", R"({"list":[{"token":"***"}]})"},
        {OPERATION::QUERY_REWARD, "not json at all", "***"},
        {OPERATION::QUERY_REWARD, R"({ "total" : 1 })", R"({ "total" : 1 })"},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.op, c.json), c.masked) << c.json;
}

}  // namespace
}  // namespace backendtest
