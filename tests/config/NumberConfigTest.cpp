/*
 * Checks how the text of a JSON document becomes the current number configuration, which is
 * process-wide state behind static calls. The tests hand text to NumberConfig::Init and read the
 * outcome from NumberConfig::Instance, or from the inst accessors of the sub-records, which work
 * on that same current instance. Instance and exception reporter outlive a single test, so the
 * fixture resets both. Failure tests also watch the log through a LogCapture created before the
 * Init call under test.
 */
#include "config/NumberConfig.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace corvan;

class NumberConfigTest : public ::testing::Test {
protected:
    void SetUp() override { NumberConfig::SetInstance(nullptr); }
    // The reporter has to go as well: a test may install a lambda that holds references to its own
    // local variables, and a later failing Init would call it after they are gone.
    void TearDown() override {
        NumberConfig::SetExceptionReporter({});
        NumberConfig::SetInstance(nullptr);
    }
};

// Call this before any inst accessor runs on the same configuration. The last check wants all five
// sub-record pointers null, and an accessor fills in the missing one.
void ExpectDefaults(const NumberConfig& config) {
    EXPECT_FLOAT_EQ(config.APP_RESUME_TIME_AD, 5.0f);
    EXPECT_EQ(config.blockAB, "");
    EXPECT_EQ(config.intAdTimeDt, 0);
    EXPECT_EQ(config.levelLimitFinishLevelRed, 50);
    EXPECT_FALSE(config.veskoConfig || config.adConfig || config.rateConfig || config.gameConfig || config.battleConfig);
}

TEST_F(NumberConfigTest, DocumentsWithoutMembersGiveTheDefaults) {
    struct Case {
        const char* json;
        bool isInited;
    } cases[] = {
        {"", false},
        {"{}", false},
        {" { } ", false},
        {R"({"isInited":true})", true},
        {R"({"isInited":true,"aNewTuningValue":12,"another":{"deep":[1,2]}})", true},
        {R"({"isInited":null,"blockAB":null})", false},
        {"null", false},
    };
    // The cases share one process-wide instance, so their order tests something too: the row with
    // a null isInited follows one that set it to true and still expects false, which shows that
    // Init does not carry values over.
    for (const Case& c : cases) {
        NumberConfig::Init(c.json);
        SCOPED_TRACE(c.json);
        const NumberConfig& config = *NumberConfig::Instance();
        EXPECT_EQ(config.isInited, c.isInited);
        ExpectDefaults(config);
    }
}

TEST_F(NumberConfigTest, MembersOfTheDocumentApplyAndUnknownOnesAreSkipped) {
    // Unknown members appear at both levels, brandNewMember at the top and unknown inside
    // veskoConfig, because neither may stop the members around them from applying.
    NumberConfig::Init(R"({
        "isInited": true, "APP_RESUME_TIME_AD": 12.5, "blockAB": "b", "intAdTimeDt": 45,
        "levelLimitFinishLevelRed": 7, "brandNewMember": "ignored",
        "veskoConfig": {"defaultRate": 0.4, "ControlStep2Lv": 80, "ActiveNotice": false, "RedPackMaxValue": 180,
                        "unknown": 1},
        "adConfig": {"ControlStep3Value": 60, "cdt6Level": 2},
        "battleConfig": {"HEART_DT_MIN": 30},
        "rateConfig": {"isEnable": false},
        "gameConfig": {"defaultColorCnt": 4}
    })");
    const NumberConfig& config = *NumberConfig::Instance();
    EXPECT_TRUE(config.isInited);
    EXPECT_FLOAT_EQ(config.APP_RESUME_TIME_AD, 12.5f);
    EXPECT_EQ(config.blockAB, "b");
    EXPECT_EQ(config.intAdTimeDt, 45);
    EXPECT_EQ(config.levelLimitFinishLevelRed, 7);

    auto vesko = VeskoConfig::inst();
    EXPECT_DOUBLE_EQ(vesko->defaultRate, 0.4);
    EXPECT_EQ(vesko->ControlStep2Lv, 80);
    EXPECT_FALSE(vesko->ActiveNotice);
    EXPECT_DOUBLE_EQ(vesko->RedPackMaxValue, 180);
    // Members the sub-record did not carry keep their defaults.
    EXPECT_EQ(vesko->ControlStep1Lv, 90);
    EXPECT_DOUBLE_EQ(vesko->ControlStep4Value, 0.25);
    EXPECT_DOUBLE_EQ(vesko->RedPackMinValue, 100);

    EXPECT_EQ(AdConfig::inst()->ControlStep3Value, 60);
    EXPECT_EQ(AdConfig::inst()->cdt6Level, 2);
    EXPECT_EQ(AdConfig::inst()->ControlStep1Lv, 20);
    EXPECT_EQ(BattleConfig::inst()->HEART_DT_MIN, 30);
    EXPECT_EQ(BattleConfig::inst()->HEART_DT_MAX, 660);
    EXPECT_FALSE(RateConfig::inst()->isEnable);
    EXPECT_EQ(RateConfig::inst()->APP_RATE_UNLOCK_PARAMT, 7);
    EXPECT_EQ(GameConfig::inst()->defaultColorCnt, 4);
    EXPECT_EQ(GameConfig::inst()->ControlStep2Value, 5);
}

TEST_F(NumberConfigTest, AMemberOfTheWrongTypeKeepsItsDefaultAndTheRestApplies) {
    engine::LogCapture log;
    // One wrong type is placed at each level, next to a good member. Inside veskoConfig the text
    // "high" leaves defaultRate at 0.25, while ControlStep1Lv still moves from its default 90 to
    // 70.
    NumberConfig::Init(R"({"isInited":"yes","intAdTimeDt":30,"veskoConfig":{"defaultRate":"high","ControlStep1Lv":70}})");
    const NumberConfig& config = *NumberConfig::Instance();
    EXPECT_FALSE(config.isInited);
    EXPECT_EQ(config.intAdTimeDt, 30);
    EXPECT_DOUBLE_EQ(VeskoConfig::inst()->defaultRate, 0.25);
    EXPECT_EQ(VeskoConfig::inst()->ControlStep1Lv, 70);
    // A wrong type counts as a warning that names the member, unlike a document that cannot be
    // parsed, which is logged as an error.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "isInited"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u);
}

TEST_F(NumberConfigTest, AccessorsMakeMissingSubRecordsWithDefaultsAndKeepThem) {
    NumberConfig::Init(R"({"isInited":true})");
    auto battle = BattleConfig::inst();
    EXPECT_EQ(battle->changeGroupTimeDt, 1200000);
    EXPECT_EQ(battle->HEART_DT_MIN, 540);
    EXPECT_EQ(battle->HEART_DT_MAX, 660);
    EXPECT_EQ(NumberConfig::Instance()->battleConfig, battle);  // attached to the current configuration
    EXPECT_EQ(BattleConfig::inst(), battle);                    // and handed out again

    auto vesko = VeskoConfig::inst();
    auto ad = AdConfig::inst();
    EXPECT_DOUBLE_EQ(vesko->defaultRate, 0.25);
    EXPECT_EQ(vesko->ControlStep4Lv, 99);
    EXPECT_TRUE(vesko->ActiveNotice);
    EXPECT_EQ(ad->ControlStep2Lv, 25);
    EXPECT_EQ(static_cast<int>(AdConfig::IntType::CDT6), 2);
    EXPECT_TRUE(RateConfig::inst()->isEnable);
    EXPECT_EQ(GameConfig::inst()->ControlStep1Lv, 50);
}

TEST_F(NumberConfigTest, ANewDocumentDropsMadeSubRecordsAndOldOnesStayUsable) {
    NumberConfig::Init(R"({"isInited":true})");
    auto before = BattleConfig::inst();
    before->HEART_DT_MIN = 1;  // a change made to the old record
    NumberConfig::Init(R"({"isInited":true})");
    // This has to come before the next inst call, which would attach a new record and make the
    // pointer non-null.
    EXPECT_FALSE(NumberConfig::Instance()->battleConfig);
    EXPECT_EQ(BattleConfig::inst()->HEART_DT_MIN, 540);
    // Holding on to the old record keeps its memory in use, so the new record cannot land on the
    // same address and make this comparison fail by chance.
    EXPECT_NE(BattleConfig::inst(), before);
    EXPECT_EQ(before->HEART_DT_MIN, 1);  // still a valid record, just no longer current
}

TEST_F(NumberConfigTest, TheInstanceIsMadeOnFirstUseAndCanBeReplaced) {
    auto first = NumberConfig::Instance();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isInited);
    EXPECT_EQ(NumberConfig::Instance(), first);
    auto mine = std::make_shared<NumberConfig>();
    mine->blockAB = "off";
    NumberConfig::SetInstance(mine);
    EXPECT_EQ(NumberConfig::Instance()->blockAB, "off");
}

TEST_F(NumberConfigTest, AnUnparsableDocumentLogsReportsAndFallsBackToDefaults) {
    // Besides broken text, the list has valid JSON whose top level is not an object (an array, a
    // number, a string) and a number beyond the range of a double. All of them must take the same
    // failure path.
    const char* documents[] = {"not json", R"({"isInited":true)", "[1,2,3]", "5", "\"text\"", "1e400"};
    for (const char* json : documents) {
        SCOPED_TRACE(json);
        // Loading non-default values first gives the fallback something to prove: if a failed Init
        // simply kept the previous configuration, isInited would still be true and blockAB would
        // still be "x".
        NumberConfig::Init(R"({"isInited":true,"blockAB":"x"})");
        int reports = 0;
        std::string reported;
        NumberConfig::SetExceptionReporter([&](const std::exception& error) {
            ++reports;
            reported = error.what();
        });
        // Starting the capture after the good document was loaded means the single line expected
        // below can only come from the failing Init.
        engine::LogCapture log;
        NumberConfig::Init(json);
        const NumberConfig& config = *NumberConfig::Instance();
        EXPECT_FALSE(config.isInited);
        ExpectDefaults(config);
        EXPECT_EQ(reports, 1);
        std::vector<engine::LogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
        // The exception's message, a line feed, then the call stack.
        EXPECT_EQ(lines[0].text.rfind(reported + "\n", 0), 0u) << lines[0].text;
        // One more than the message length accounts for the line feed, so a larger size means that
        // some stack text follows it.
        EXPECT_GT(lines[0].text.size(), reported.size() + 1);
    }
}

TEST_F(NumberConfigTest, AFailingReporterDoesNotEscape) {
    // The reporter runs while Init is already handling a parse error, so an exception from it must
    // end there: it is logged, and the default configuration is still put in place.
    NumberConfig::SetExceptionReporter([](const std::exception&) { throw std::runtime_error("reporter down"); });
    engine::LogCapture log;
    EXPECT_NO_THROW(NumberConfig::Init("{"));
    EXPECT_FALSE(NumberConfig::Instance()->isInited);
    EXPECT_TRUE(log.Contains("exception reporter failed"));
}

}  // namespace
