// Analytics dispatch: the builder, the hub's fan-out and each service wrapper's adaptations, seen through the
// desktop services (their in-memory record and the analytics.log file).

#include "config/ADDefine.h"
#include "analytics/AnalyticsSettings.h"
#include "analytics/AnalyticsTool.h"
#include "analytics/AnalyticsWrappers.h"
#include "analytics/DesktopAnalytics.h"
#include "analytics/ThirdSDK.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "support/TestFiles.h"
#include "util/GameUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using ThirdInnerSdk::DesktopAnalyticsLog;
using ThirdInnerSdk::SentAnalytics;

// 24 lower-case hexadecimal digits, the form that the settings accept.
constexpr const char* kAppKey = "0123456789abcdef01234567";

// Repeats whole pieces, so a character of several bytes stays intact; std::string's own fill
// constructor can repeat just a single byte.
std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Gives a known device id, so the account built from it can be checked. The two empty texts stand
// for identifiers that this device does not have.
class FixedDevice : public DeviceHelper {
public:
    std::string GetDeviceId() override { return "device-7"; }
    std::string GetMacAddress() override { return ""; }
    std::string GetAdvertisingId() override { return ""; }
    NetworkReachability GetNetworkReachability() override { return NetworkReachability::ReachableViaLocalAreaNetwork; }
};

class Analytics : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, so that the log file and the settings lookup use the temporary directory
        // and not the user's own.
        engine::Paths::SetOverride(dir.Path());
        engine::Log::SetEchoToStderr(false);
        AnalyticsSettings::SetUmengAppKey(kAppKey);
        // The unit ids come from the ad settings; any distinct ids do here.
        ADDefine::SetUnits("0a1b2c3d4e5f60", "", "3f2a9c71d04b5e", "8c61e0b7a9d243", "b07d4e19c6a85f", "5e9b2d80f1c7a6");
        // The record is shared by the whole process, so what an earlier test sent would spoil the
        // counts.
        DesktopAnalyticsLog::Instance().Clear();
    }
    void TearDown() override {
        // An empty set brings the desktop services back after a test that installed its own. The
        // steps that follow undo the other process-wide changes of SetUp.
        ThirdInnerSdk::SetAnalyticsServices({});
        AnalyticsSettings::Reset();
        engine::Paths::SetOverride({});
        engine::Log::SetEchoToStderr(true);
    }

    // What one service received, in order.
    static std::vector<SentAnalytics> SentTo(const std::string& service) {
        // Returns copies, so a later Clear does not affect a result already taken.
        std::vector<SentAnalytics> found;
        for (const SentAnalytics& entry : DesktopAnalyticsLog::Instance().Sent())
            if (entry.service == service) found.push_back(entry);
        return found;
    }
    static SentAnalytics Only(const std::string& service) {
        std::vector<SentAnalytics> sent = SentTo(service);
        // A fatal assertion cannot be used in a function that returns a value. The exception fails
        // the test instead and tells how many calls there were, be it none or several.
        if (sent.size() != 1) throw std::runtime_error(service + " got " + std::to_string(sent.size()) + " calls");
        return sent.front();
    }
    // The wrapper log lines of this test, in order.
    std::vector<std::string> WrapperLines() const {
        std::vector<std::string> lines;
        // The search leaves out the colon, because UMeng's line has a space before it and the
        // others do not.
        for (const engine::LogLine& line : log.Lines())
            if (line.text.find("SendAnalyticsEvent") != std::string::npos) lines.push_back(line.text);
        return lines;
    }

    testsupport::TempDir dir;
    engine::LogCapture log;
};

TEST_F(Analytics, EveryEventGoesToTheFourWrappersInOrder) {
    // The list is flat, with each key followed by its value.
    AnalyticsTool::inst().EventBuild("GameStart", {"source", "Home"});

    EXPECT_EQ(WrapperLines(), (std::vector<std::string>{
                                  "AppsflyerSDK SendAnalyticsEvent: GameStart",
                                  "ReYunSDK SendAnalyticsEvent: GameStart",
                                  "UMengSDK SendAnalyticsEvent : GameStart",
                                  "TKData SendAnalyticsEvent: GameStart",
                              }));
    std::vector<SentAnalytics> sent = DesktopAnalyticsLog::Instance().Sent();
    ASSERT_EQ(sent.size(), 2u);  // AppsFlyer logs only; ReYun forwards only its registration event
    // The services are reached in the same order as their wrappers, UMeng before TalkingData.
    EXPECT_EQ(sent[0].service, "UMeng");
    EXPECT_EQ(sent[0].event, "GameStart");
    EXPECT_EQ(sent[0].params, (AnalyticsTexts{{"source", "Home"}}));
    EXPECT_EQ(sent[1].service, "TalkingData");
    EXPECT_EQ(sent[1].event, "GameStart");
    // TalkingData takes a label besides the event id, and the wrapper fills it with the same name.
    EXPECT_EQ(sent[1].label, "GameStart");
    EXPECT_EQ(sent[1].params, (AnalyticsTexts{{"source", "Home"}}));
}

TEST_F(Analytics, TheBuilderTurnsEveryFormIntoTexts) {
    // One value of each kind the builder has to write as text, with an empty std::any for a
    // missing one and a long that does not fit into 32 bits.
    AnalyticsParams values = {{"int", 5},           {"bool", true}, {"double", 1.5},    {"float", 0.1f},
                              {"text", "plain"},    {"none", std::any{}}, {"long", 7000000000LL},
                              {"string", std::string("s")}};
    struct Case {
        const char* what;
        // Each case makes its own call, because the form of the argument decides which overload of
        // EventBuild runs.
        std::function<void()> send;
        bool umengHasParams;
        AnalyticsTexts params;
    };
    // The cast to a map pointer and the spelled-out empty vector choose the overload. In the last
    // case a bool becomes "True", the float 0.1f becomes "0.1" without the further digits it has
    // as a double, and the empty value becomes an empty text.
    const Case cases[] = {
        {"pairs", [] { AnalyticsTool::inst().EventBuild("X", {"a", "1", "b", "2"}); }, true, {{"a", "1"}, {"b", "2"}}},
        {"no map", [] { AnalyticsTool::inst().EventBuild("X"); }, false, {}},
        {"a missing map", [] { AnalyticsTool::inst().EventBuild("X", static_cast<const AnalyticsParams*>(nullptr)); },
         false, {}},
        {"empty pairs", [] { AnalyticsTool::inst().EventBuild("X", std::vector<std::string>{}); }, false, {}},
        {"values of any kind", [&] { AnalyticsTool::inst().EventBuild("X", &values); }, true,
         {{"int", "5"}, {"bool", "True"}, {"double", "1.5"}, {"float", "0.1"}, {"text", "plain"}, {"none", ""},
          {"long", "7000000000"}, {"string", "s"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only accepts exactly one call per service, so the record has to be emptied before each
        // case.
        DesktopAnalyticsLog::Instance().Clear();
        c.send();
        SentAnalytics umeng = Only("UMeng");
        EXPECT_EQ(umeng.hasParams, c.umengHasParams) << "an empty map reaches UMeng as a bare event";
        EXPECT_EQ(umeng.params, c.params);
        SentAnalytics talkingData = Only("TalkingData");
        EXPECT_TRUE(talkingData.hasParams) << "TalkingData always gets a map";
        EXPECT_EQ(talkingData.params, c.params);
    }

    // An odd list is dropped without a word.
    DesktopAnalyticsLog::Instance().Clear();
    // Cleared as well, since the check below also covers the lines the wrappers write for each
    // event they get.
    log.Clear();
    AnalyticsTool::inst().EventBuild("X", {"a"});
    EXPECT_TRUE(DesktopAnalyticsLog::Instance().Sent().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Analytics, TheScratchMapIsClearedAndARepeatedKeyIsTheCallersError) {
    // The reference leads to one shared map that each call of GetTempDic empties. A caller has to
    // fill it and send it before the next call, as "stale" shows: it is gone from dic too.
    AnalyticsParams& dic = AnalyticsTool::inst().GetTempDic();
    dic["stale"] = 1;
    AnalyticsParams& again = AnalyticsTool::inst().GetTempDic();
    EXPECT_EQ(&dic, &again);
    EXPECT_TRUE(again.empty());

    // The error does not stop the event. It is sent once, and the later value "2" replaces "1".
    AnalyticsTool::inst().EventBuild("X", {"a", "1", "a", "2"});
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "the key 'a' is given twice"), 1u);
    EXPECT_EQ(Only("UMeng").params, (AnalyticsTexts{{"a", "2"}}));
}

TEST_F(Analytics, UMengCutsLongTextsInUtf16UnitsAndTalkingDataGetsThemWhole) {
    // Four bytes in UTF-8 and three for the one below, so the cases can tell a limit in UTF-16
    // units from one in bytes or characters.
    const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    const std::string han = "\xE7\xBA\xA2";        // one character, one unit
    struct Case {
        const char* what;
        std::string value;
        std::string umeng;
    };
    // A text of more than 255 units is cut to at most 200. 128 emoji are 256 units, so 100 of them
    // stay. With an "a" in front, 99 emoji make 199 units and one more would make 201, so the cut
    // stays at 199 and does not halve a pair.
    const Case cases[] = {
        {"255 units stay whole", std::string(255, 'a'), std::string(255, 'a')},
        {"256 units keep 200", std::string(256, 'a'), std::string(200, 'a')},
        {"300 units keep 200", std::string(300, 'b'), std::string(200, 'b')},
        {"Chinese characters count one unit each", Repeat(han, 256), Repeat(han, 200)},
        {"a character outside the basic plane counts two", Repeat(emoji, 128), Repeat(emoji, 100)},
        {"127 such characters are 254 units: whole", Repeat(emoji, 127), Repeat(emoji, 127)},
        {"a surrogate pair is never split", "a" + Repeat(emoji, 128), "a" + Repeat(emoji, 99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopAnalyticsLog::Instance().Clear();
        // The short value travels in the same event and shows that the cut applies to each value
        // by itself.
        AnalyticsTool::inst().EventBuild("Long", {"msg", c.value, "short", "s"});
        EXPECT_EQ(Only("UMeng").params.at("msg"), c.umeng);
        EXPECT_EQ(Only("UMeng").params.at("short"), "s");
        // The text is cut for UMeng alone; the map that goes on to TalkingData must still hold the
        // full value.
        EXPECT_EQ(Only("TalkingData").params.at("msg"), c.value);
    }
}

TEST_F(Analytics, AdEventsCarryTheirUnitTypeInEachServicesNames) {
    // The expected names are kept per service, because the two do not know the same unit types.
    struct Case {
        std::string event;
        std::string adunit;  // "" = no adunit parameter
        std::string umeng;
        std::string talkingData;
    };
    // An event whose name contains "AD_", even in the middle as in RED_AD_Open, gets the type of
    // its unit added. Without an adunit the name stays as it is, and an unknown unit gives NONE.
    // Banner and splash have names for UMeng but give NONE for TalkingData. GameStart stays
    // unchanged although it carries an adunit.
    const Case cases[] = {
        {"AD_Show", ADDefine::AD_UNIT_REWARD, "AD_ShowREWARD", "AD_ShowREWARD"},
        {"AD_Show", ADDefine::AD_UNIT_BANNER, "AD_ShowBANNER", "AD_ShowNONE"},
        {"AD_Show", ADDefine::AD_UNIT_SPLASH, "AD_ShowSPLASH", "AD_ShowNONE"},
        {"AD_Click", ADDefine::AD_UNIT_INT_NORMAL, "AD_ClickINT_NORMAL", "AD_ClickINT_NORMAL"},
        {"AD_Click", ADDefine::AD_UNIT_INT_RESUME, "AD_ClickINT_NORMAL", "AD_ClickINT_NORMAL"},
        {"AD_Require", ADDefine::AD_UNIT_NATIVE_CARD, "AD_RequireNATIVE_BIGCARD", "AD_RequireNATIVE_BIGCARD"},
        {"AD_Request", ADDefine::AD_UNIT_NATIVE_BANNER, "AD_RequestNATIVE_BANNER", "AD_RequestNATIVE_BANNER"},
        {"AD_Response", ADDefine::AD_UNIT_NATIVE_FULL, "AD_ResponseNONE", "AD_ResponseNONE"},
        {"AD_Show", "no-such-unit", "AD_ShowNONE", "AD_ShowNONE"},
        {"AD_Show", "", "AD_Show", "AD_Show"},
        {"GameStart", ADDefine::AD_UNIT_REWARD, "GameStart", "GameStart"},
        {"RED_AD_Open", ADDefine::AD_UNIT_REWARD, "RED_AD_OpenREWARD", "RED_AD_OpenREWARD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event + " / " + c.adunit);
        DesktopAnalyticsLog::Instance().Clear();
        // The checks below pick lines by position: one event writes four, with UMeng at index 2
        // and TalkingData at index 3. Lines left from the case before would shift them.
        log.Clear();
        // Leaves the parameter out altogether, which is a different case from sending it with an
        // empty text.
        if (c.adunit.empty())
            AnalyticsTool::inst().EventBuild(c.event, {"source", "test"});
        else
            AnalyticsTool::inst().EventBuild(c.event, {"adunit", c.adunit, "source", "test"});
        EXPECT_EQ(Only("UMeng").event, c.umeng);
        EXPECT_EQ(Only("TalkingData").event, c.talkingData);
        EXPECT_EQ(Only("TalkingData").label, c.talkingData);
        // UMeng logs the name it sends; TalkingData logs the name it was given.
        EXPECT_EQ(WrapperLines()[2], "UMengSDK SendAnalyticsEvent : " + c.umeng);
        EXPECT_EQ(WrapperLines()[3], "TKData SendAnalyticsEvent: " + c.event);
    }
}

TEST_F(Analytics, ReYunRegistersThePlayerAtTheFifthRedPacketOnly) {
    // The device helper belongs to the whole process, so the one in use is kept and put back.
    std::shared_ptr<DeviceHelper> previous = GameUtil::GetDeviceHelper();
    GameUtil::SetDeviceHelper(std::make_shared<FixedDevice>());
    // Near misses: other words, a trailing space and another case. The name has to match exactly,
    // in the spelling used here.
    for (const char* other : {"RedRecieveFirst", "RedRecieveFifty", "RedRecieveFive ", "redrecievefive"})
        AnalyticsTool::inst().EventBuild(other);
    EXPECT_TRUE(SentTo("ReYun").empty());

    AnalyticsTool::inst().EventBuild("RedRecieveFive");
    SentAnalytics registration = Only("ReYun");
    // Put back before the checks, because a failed ASSERT leaves the test at once.
    GameUtil::SetDeviceHelper(previous);
    EXPECT_EQ(registration.call, "register");
    // The device id followed by the current ticks.
    ASSERT_GT(registration.account.size(), std::string("device-7").size());
    // rfind with position 0 looks at the start alone, so a result of 0 means that the account
    // begins with the device id.
    EXPECT_EQ(registration.account.rfind("device-7", 0), 0u);
    // "device-7" has 8 characters, so the search for something other than a digit starts right
    // after it.
    EXPECT_EQ(registration.account.find_first_not_of("0123456789", 8), std::string::npos) << registration.account;
}

TEST_F(Analytics, TheHubStartsUMengWithTheOperatorsKeyAndForwardsPause) {
    // The key set in SetUp lets UMeng start. It gets two calls, first the init with its channel
    // and then the switch for its log.
    ThirdSDK::inst().Init();
    EXPECT_TRUE(log.Contains("UMengSDK Inited"));
    std::vector<SentAnalytics> umeng = SentTo("UMeng");
    ASSERT_EQ(umeng.size(), 2u);
    EXPECT_EQ(umeng[0].call, "init");
    EXPECT_EQ(umeng[0].params, (AnalyticsTexts{{"channel", "guoneibao"}}));
    EXPECT_EQ(umeng[1].call, "setLogEnabled");
    EXPECT_EQ(umeng[1].params.at("enabled"), "True");

    // Of the three calls, the pause alone reaches TalkingData; the resume and the exception add
    // nothing to its record.
    ThirdSDK::inst().OnPause();
    ThirdSDK::inst().OnResume();
    ThirdSDK::inst().RecordException(std::runtime_error("parse error"));
    std::vector<SentAnalytics> talkingData = SentTo("TalkingData");
    ASSERT_EQ(talkingData.size(), 1u);
    EXPECT_EQ(talkingData[0].call, "onPause");

    // Without a configured key UMeng is not started.
    DesktopAnalyticsLog::Instance().Clear();
    // Reset forgets the key from SetUp, and the variable set next names a file that does not
    // exist, so a settings file on the machine cannot supply one.
    AnalyticsSettings::Reset();
    ::setenv(AnalyticsSettings::kSettingsEnv, (dir.Path() / "missing.json").c_str(), 1);
    ThirdSDK::inst().Init();
    ::unsetenv(AnalyticsSettings::kSettingsEnv);
    // The missing key costs a single warning and no call to UMeng, not even the one for its log.
    EXPECT_TRUE(SentTo("UMeng").empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no UMENG_APPKEY is configured"), 1u);
}

TEST_F(Analytics, TheUMengKeyComesFromASettingsFile) {
    // SetUp has stored a key, which would otherwise be returned without a look at the file.
    AnalyticsSettings::Reset();
    struct Case {
        const char* what;
        std::string text;
        std::string key;  // "" = refused
    };
    // The key has to be a JSON text of 24 lower-case hexadecimal digits. Upper case is refused and
    // not converted, and a refused key reads as an empty text.
    const Case cases[] = {
        {"a key", R"({"UMENG_APPKEY": "abcdefabcdef012345678901"})", "abcdefabcdef012345678901"},
        {"upper case", R"({"UMENG_APPKEY": "ABCDEFABCDEF012345678901"})", ""},
        {"too short", R"({"UMENG_APPKEY": "abc"})", ""},
        {"not a text", R"({"UMENG_APPKEY": 12})", ""},
        {"not JSON", "UMENG_APPKEY=abcdefabcdef012345678901", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir.Path() / "analytics-settings.json";
        // The temporary stream closes at the end of the statement, so the whole text is in the
        // file before the settings read it.
        std::ofstream(file) << c.text;
        // Forgets the key of the case before, so the next call has to read the file just written.
        AnalyticsSettings::Reset();
        // The config folder's file is read on first use.
        EXPECT_EQ(AnalyticsSettings::UMENG_APPKEY(), c.key);
        std::string error;
        // The same file is then loaded by name. Load returns true and leaves the error empty, or
        // returns false and fills it.
        EXPECT_EQ(AnalyticsSettings::Load(file, &error), !c.key.empty());
        EXPECT_EQ(error.empty(), !c.key.empty()) << error;
    }
}

TEST_F(Analytics, TheDesktopServicesWriteOneOwnerOnlyFileOfJsonLines) {
    // Init adds UMeng's two starting calls, so the first event is at index 2 of the file.
    ThirdSDK::inst().Init();
    // The source is a character outside ASCII, which has to come back unchanged from the JSON.
    AnalyticsTool::inst().EventBuild("AD_Show", {"adunit", ADDefine::AD_UNIT_REWARD, "source", "\xE7\xBA\xA2"});
    AnalyticsTool::inst().EventBuild("RedRecieveFive");
    ThirdSDK::inst().OnPause();

    const std::filesystem::path file = dir.Path() / DesktopAnalyticsLog::kFileName;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits: the owner may read and write,
    // and nobody else may do either.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    // Each line is parsed by itself. One that is not complete JSON makes parse throw, which fails
    // the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    std::vector<SentAnalytics> sent = DesktopAnalyticsLog::Instance().Sent();
    // The file and the record in memory have to agree entry by entry, so the lengths are compared
    // before the loop uses one index for both.
    ASSERT_EQ(lines.size(), sent.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].at("service"), sent[i].service);
        EXPECT_EQ(lines[i].at("call"), sent[i].call);
        EXPECT_TRUE(lines[i].at("time").is_number_integer());
    }
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2].at("service"), "UMeng");
    EXPECT_EQ(lines[2].at("event"), "AD_ShowREWARD");
    EXPECT_EQ(lines[2].at("params").at("source"), "\xE7\xBA\xA2");
    // The pause was the last call made, so finding it at the end shows that lines are added in the
    // order of the calls.
    EXPECT_EQ(lines.back().at("service"), "TalkingData");
    EXPECT_EQ(lines.back().at("call"), "onPause");
}

TEST_F(Analytics, AServiceThatFailsCostsTheOthersNothing) {
    // Throws when it is started and on both forms of OnEvent, so the failure comes whether or not
    // an event has parameters.
    class Broken : public ThirdInnerSdk::UMengAgent {
    public:
        void Init(const std::string&, const std::string&) override { throw std::runtime_error("no SDK"); }
        void SetLogEnabled(bool) override {}
        void OnEvent(const std::string&) override { throw std::runtime_error("SDK down"); }
        void OnEvent(const std::string&, const AnalyticsTexts&) override { throw std::runtime_error("SDK down"); }
    };
    // The two empty places are served by the desktop services, which is why TalkingData's call can
    // be read from the record below.
    ThirdInnerSdk::SetAnalyticsServices({std::make_shared<Broken>(), nullptr, nullptr});

    EXPECT_NO_THROW(ThirdSDK::inst().Init());
    // UMeng's turn comes before TalkingData's, so an exception that got out of its wrapper would
    // keep the event from the service after it.
    EXPECT_NO_THROW(AnalyticsTool::inst().EventBuild("GameFinish", {"score", "10"}));
    EXPECT_EQ(Only("TalkingData").event, "GameFinish");
    // Init throws a different text, so this count covers the failed event alone.
    EXPECT_GE(log.Count(engine::LogLevel::Error, "SDK down"), 1u);
}

}  // namespace
