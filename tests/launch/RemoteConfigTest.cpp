// The remote configuration download on a headless engine: the address it asks, documents served plain or
// enciphered and what they switch, and the failures (no backend, nothing listening, an error status, a document
// that cannot be read) ending quickly with the configuration as it was.

#include "LaunchHost.h"

#include "backend/NumberHelper.h"
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/AppVersion.h"
#include "redpacket/SpriteManager.h"
#include "support/LoopbackHttpsServer.h"
#include "util/GameUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace launch_test {
namespace {

using ThirdInnerSdk::NumberHelper;
using testsupport::CannedReply;
using testsupport::LoopbackHttpsServer;
using testsupport::RecordedRequest;

// The same pair goes into the client's settings and into the encryption of the served document, so
// the client can decipher it. The IV is 16 characters long, one AES block.
constexpr const char* kKey = "LaunchTestKey1";
constexpr const char* kIv = "0123456789abcdef";

class RemoteConfig : public LaunchHostTest {
protected:
    void SetUp() override {
        LaunchHostTest::SetUp();
        // The hook stands in for the login: the sprite manager's InitCount then tells how often a
        // download asked for it.
        NumberHelper::SetTriggerInit([] { SpriteManager::GetSingleton()->Init(); });
    }
    void TearDown() override {
        // The hook is static and would outlast the test, so it is removed before the base class
        // takes the host down.
        NumberHelper::SetTriggerInit(nullptr);
        LaunchHostTest::TearDown();
    }
    // Starts from fresh settings, so nothing of an earlier case's backend carries over. The CA
    // file lets the client check the certificate of the loopback HTTPS server.
    void UseBackend(const std::string& root) {
        ThirdInnerSdk::VeskoSettings settings;
        settings.root = root;
        settings.caFile = (testsupport::DevCerts() / "ca.pem").string();
        settings.KEY = kKey;
        settings.IV = kIv;
        ThirdInnerSdk::VeskoDefine::Set(settings);
    }
    // Runs one download to its end; false when it is still running after `seconds` of real time.
    bool Download(double seconds = 8) {
        const engine::RoutineHandle routine =
            Engine().StartRoutine(NumberHelper::RequestRemoteConfig([this] { ++callbacks; }));
        // True means that the routine ended, not that the download succeeded; the tests read the
        // outcome from the events, the log and the configuration.
        return StepUntil([&] { return !routine.IsRunning(); }, seconds);
    }
    static CannedReply Reply(std::string body, int status = 200) {
        CannedReply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    }
    // The count adds up over the cases of one test, so those cases compare it with a value taken
    // just before the download.
    int SpriteInits() const { return SpriteManager::GetSingleton()->InitCount(); }

    int callbacks = 0;
};

TEST_F(RemoteConfig, FailuresEndQuicklyAndKeepTheConfigurationAsItWas) {
    // The root is a function so that a port is picked, or a server started, only when its case
    // runs.
    struct Case {
        const char* name;
        std::function<std::string()> root;  // the backend root to use ("" for none)
        const char* message;                // part of the reported error text
    };
    // Declared outside the table because the server must still be there to answer after the
    // function that starts it has returned.
    std::unique_ptr<LoopbackHttpsServer> notFound;
    const Case cases[] = {
        {"no backend root", [] { return std::string(); }, "no backend root"},
        {"nothing listens", [] { return "https://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/"; },
         ""},
        {"an error status", [&] {
             notFound = std::make_unique<LoopbackHttpsServer>([](const RecordedRequest&) { return Reply("gone", 404); });
             return notFound->Root();
         }, "HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, EventNamed could find an event left by the case before.
        ThirdInnerSdk::DesktopAnalyticsLog::Instance().Clear();
        // Starting from off shows that the failed download itself switches the client on; the
        // value left by the previous case would already be on.
        BlockManager::inst().isEnable = false;
        UseBackend(c.root());
        // Held to compare identity afterwards: a failure must leave the very same object
        // installed, not an equal copy.
        const std::shared_ptr<corvan::NumberConfig> before = corvan::NumberConfig::Instance();
        const int initsBefore = SpriteInits();

        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Download());
        // Stricter than the 8 seconds Download allows: a failure that ends only after a long
        // timeout does not pass.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);

        const std::vector<SentEvent> events = Events();
        ASSERT_NE(EventNamed(events, "REMOTE_CONFIG_SEND"), nullptr);
        const SentEvent* error = EventNamed(events, "REMOTE_CONFIG_ERROR");
        ASSERT_NE(error, nullptr);
        EXPECT_FALSE(error->params.at("message").empty());
        EXPECT_NE(error->params.at("message").find(c.message), std::string::npos) << error->params.at("message");
        EXPECT_GE(std::stod(error->params.at("useTime")), 0.0);
        EXPECT_EQ(EventNamed(events, "REMOTE_CONFIG_SUCCEED"), nullptr);
        // The defaults stay; their empty blockAB switches the backend client on and the login is asked for.
        EXPECT_EQ(corvan::NumberConfig::Instance(), before);
        EXPECT_FALSE(before->isInited);
        EXPECT_TRUE(BlockManager::inst().isEnable);
        // One login request for each failed download, so a player without a remote configuration
        // still gets that far.
        EXPECT_EQ(SpriteInits(), initsBefore + 1);
    }
    // Covers the three cases together: the callback handed to RequestRemoteConfig does not run
    // after a failure.
    EXPECT_EQ(callbacks, 0);
}

TEST_F(RemoteConfig, PlainAndEncipheredDocumentsAreInstalledAndSwitchTheBackendClient) {
    struct Case {
        const char* name;
        std::string document;
        bool encipher;
        bool enabled;
        float resumeSeconds;
    };
    const Case cases[] = {
        {"plain, backend blocked", R"({"isInited": true, "blockAB": "B", "APP_RESUME_TIME_AD": 9})", false, false, 9},
        {"enciphered, backend on", R"({"isInited": true, "blockAB": "", "APP_RESUME_TIME_AD": 7})", true, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThirdInnerSdk::DesktopAnalyticsLog::Instance().Clear();
        // Drops what the previous case installed, so the values checked below must come from this
        // case's document.
        corvan::NumberConfig::SetInstance(nullptr);
        // Starts from the opposite of the expected value, so the check below passes only if the
        // document really switched it.
        BlockManager::inst().isEnable = !c.enabled;
        // The body must outlive the server, whose handler holds it by reference; being declared
        // first, it is destroyed last. A failed encryption would throw from value().
        const std::string body =
            c.encipher ? ThirdInnerSdk::AesUtil::encryptWithAES(kKey, kIv, c.document).value() : c.document;
        LoopbackHttpsServer server([&body](const RecordedRequest&) { return Reply(body); });
        UseBackend(server.Root());
        // Read before the download, to serve as the lower bound for the time stamp in the request.
        const std::int64_t sentAfter = GameUtil::Time::GetMillisecondsByUtcNow();
        const int initsBefore = SpriteInits();

        ASSERT_TRUE(Download());

        // Exactly one request, so the front one is the download itself and nothing was asked
        // twice.
        ASSERT_EQ(server.RequestCount(), 1u);
        const RecordedRequest request = server.Requests().front();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/admin/main/VantlePuzzle/android/android_config.json");
        // What follows the path in the target is the query, a question mark and a bare number:
        // "?1700000000123" gives the stamp 1700000000123. The rfind from position 0 only tests
        // whether the text starts with the mark.
        const std::string query = request.target.substr(request.path.size());
        ASSERT_EQ(query.rfind('?', 0), 0u) << request.target;
        const std::int64_t stamp = std::stoll(query.substr(1));
        // The stamp must fall between the clock readings before and after the download, with one
        // millisecond to spare at either end for rounding.
        EXPECT_GE(stamp, sentAfter - 1);
        EXPECT_LE(stamp, GameUtil::Time::GetMillisecondsByUtcNow() + 1);

        const std::shared_ptr<corvan::NumberConfig> config = corvan::NumberConfig::Instance();
        EXPECT_TRUE(config->isInited);
        // The two documents carry different values, 9 and 7, so each case proves that its own was
        // read.
        EXPECT_FLOAT_EQ(config->APP_RESUME_TIME_AD, c.resumeSeconds);
        EXPECT_EQ(BlockManager::inst().isEnable, c.enabled);
        // The login is asked for in both cases, also where the document switches the backend
        // client off.
        EXPECT_EQ(SpriteInits(), initsBefore + 1);
        const std::vector<SentEvent> events = Events();
        const SentEvent* succeed = EventNamed(events, "REMOTE_CONFIG_SUCCEED");
        ASSERT_NE(succeed, nullptr);
        EXPECT_GE(std::stod(succeed->params.at("useTime")), 0.0);
        EXPECT_EQ(EventNamed(events, "REMOTE_CONFIG_ERROR"), nullptr);
    }
}

// Here the transfer succeeds with status 200 and only the content is unusable. That differs from
// the failures above, which switch the client on and ask for the login.
TEST_F(RemoteConfig, ADocumentThatIsNeitherJsonNorEncipheredChangesNothing) {
    LoopbackHttpsServer server([](const RecordedRequest&) { return Reply("<html>maintenance</html>"); });
    UseBackend(server.Root());
    const std::shared_ptr<corvan::NumberConfig> before = corvan::NumberConfig::Instance();
    // Off beforehand, since a client that was already on could not show whether the defaults had
    // been applied.
    BlockManager::inst().isEnable = false;

    ASSERT_TRUE(Download());

    EXPECT_EQ(log.Count(engine::LogLevel::Error, "neither JSON nor decipherable"), 1u);
    EXPECT_EQ(corvan::NumberConfig::Instance(), before);
    // The backend client stays as it was and no login is started.
    EXPECT_FALSE(BlockManager::inst().isEnable);
    // Compared with 0 directly, as this test runs a single download and nothing before it calls
    // the hook.
    EXPECT_EQ(SpriteInits(), 0);
    EXPECT_FALSE(HasEvent("REMOTE_CONFIG_SUCCEED"));
}

// Needs no fixture: the address is put together from the arguments alone, without an engine or a
// backend.
TEST(RemoteConfigAddress, DownloadPathsJoinTheirPartsWithOneSlash) {
    // Taken from the application's own version text, so a new version does not break the expected
    // address.
    const std::string version = "v" + std::string(ThirdInnerSdk::ApplicationVersionText());
    struct Case {
        const char* file;
        const char* base;
        bool special;
        std::string expected;
    };
    const Case cases[] = {
        {"android_config.json", "https://h/admin/main/{ProjectName}/", false,
         "https://h/admin/main/{ProjectName}/android/android_config.json"},
        {"a.json", "https://h/x", false, "https://h/x/android/a.json"},
        {"a.json", "https://h/x/", true, "https://h/x/android/com.corvan.vantlepuzzle/" + version + "/a.json"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberHelper::GetDownloadURL(c.file, c.base, c.special), c.expected);
    // The platform part is "android" on the headless test host too, which is why the paths above
    // contain it.
    EXPECT_EQ(NumberHelper::GetPlatform(), "android");
}

}  // namespace
}  // namespace launch_test
