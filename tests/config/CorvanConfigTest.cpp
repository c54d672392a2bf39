/*
 * Drives CorvanConfig from two sides: bytes handed straight to LoadData, and a file under a
 * temporary resource root read through Init. The helpers build a complete message and compress it,
 * and the tests alter the message or its bytes to see what is accepted, what is refused and what
 * stays in the static ConfigAll. Because that pointer outlives a test, both fixtures null it
 * before and after. The Init tests have to step engine frames, since completion arrives from a
 * later frame and not from within the call.
 */
#include "config/CorvanConfig.h"

#include "TestSupport.h"
#include "config/ZlibData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace corvan;
using config_test::TempFolder;
using config_test::WriteFileText;

// Complete enough to pass the required-field check, so a test for a missing field starts here and
// clears one. The plain SerializeAsString calls below also need a message with its required fields
// set.
GameConfigAll FullConfig() {
    GameConfigAll config;
    GameConfigConstant& c = *config.mutable_constants();
    c.set_push_daily_level(5);
    c.set_txt_lb_purchasecancelled("LB_PurchaseCancelled");
    c.set_txt_lb_purchasefailed("LB_PurchaseFailed");
    c.set_txt_lb_res_lack("LB_RES_LACK");
    c.set_txt_lb_coin_lack("LB_COIN_LACK");
    c.set_txt_lb_ad_video_no_ready("LB_AD_VIDEO_NO_READY");
    c.set_txt_lb_up_failed("LB_UP_FAILED");
    c.set_txt_lb_up_cancel("LB_UP_CANCEL");
    c.set_txt_lb_daily_completed("LB_DAILY_COMPLETED");
    c.set_txt_lb_up_res_context("LB_UP_RES_CONTEXT");
    c.set_txt_lb_up_res_title("LB_UP_RES_TITLE");
    c.set_txt_lb_download_context("LB_DOWNLOAD_CONTEXT");
    c.set_txt_lb_no_vit("LB_NO_VIT");
    c.set_txt_vit_full("LB_VIT_FULL");
    c.set_item_type_coin(2);
    c.set_item_type_vit(1);
    c.set_item_type_hint(0);
    c.set_txt_lb_daily_start_limit("LB_DAILY_START_LIMIT");
    c.set_txt_lb_guide_1("LB_GUIDE_1");
    c.set_txt_lb_guide_2("LB_GUIDE_2");
    c.set_txt_lb_guide_3("LB_GUIDE_3");
    c.set_txt_lb_guide_reset("LB_GUIDE_RESET");
    c.set_txt_lb_more_color("LB_MORE_COLOR");
    GameConfigRing& ring = *config.add_rings();
    ring.set_uid(7);
    ring.set_filename("Textures/brick_7");
    ring.set_effectcolor("#FF8A00FF");
    return config;
}

// Partial serialisation skips protobuf's own required-field check, so a message with a cleared
// field can still be packed and LoadData is the one that has to notice.
std::string Packed(const GameConfigAll& config) { return DeflateZlib(config.SerializePartialAsString()); }

class CorvanConfigData : public ::testing::Test {
protected:
    void SetUp() override { CorvanConfig::ConfigAll = nullptr; }
    void TearDown() override { CorvanConfig::ConfigAll = nullptr; }
};

TEST_F(CorvanConfigData, APackedMessageBecomesTheTable) {
    EXPECT_EQ(CorvanConfig::Const(), nullptr);
    ASSERT_TRUE(CorvanConfig::LoadData(Packed(FullConfig())));
    ASSERT_TRUE(CorvanConfig::ConfigAll);
    const GameConfigConstant* constants = CorvanConfig::Const();
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->push_daily_level(), 5);
    EXPECT_EQ(constants->txt_lb_guide_reset(), "LB_GUIDE_RESET");
    EXPECT_EQ(constants->item_type_vit(), 1);
    ASSERT_EQ(CorvanConfig::getConfig()->rings_size(), 1);
    EXPECT_EQ(CorvanConfig::getConfig()->rings(0).effectcolor(), "#FF8A00FF");
}

TEST_F(CorvanConfigData, FieldsTheSchemaDoesNotListAreCarriedAndIgnored) {
    // Field 99 (varint 1) at the top and field 40 (text "new") inside the constants.
    GameConfigAll config = FullConfig();
    // The tag of field 40 with wire type 2 is 40 * 8 + 2 = 322, which as a varint is C2 02; the 03
    // is the length of "new".
    std::string constants = config.constants().SerializeAsString() + std::string("\xC2\x02\x03new", 6);
    // Cleared so that the extended copy appended by hand below is the sole field 1 in the bytes.
    config.clear_constants();
    // 99 * 8 + 0 = 792 gives the varint 98 06, followed by the value 1.
    std::string bytes = config.SerializeAsString() + std::string("\x98\x06\x01", 3);
    bytes += '\x0A';  // field 1, length-delimited
    // Writes the length as a varint, seven bits at a time from the low end, with the top bit set
    // while more bytes follow: a length of 300 would become AC 02.
    for (std::size_t n = constants.size(); ; n >>= 7) {
        if (n < 0x80) {
            bytes += static_cast<char>(n);
            break;
        }
        bytes += static_cast<char>((n & 0x7F) | 0x80);
    }
    bytes += constants;

    ASSERT_TRUE(CorvanConfig::LoadData(DeflateZlib(bytes)));
    const GameConfigAll& loaded = *CorvanConfig::ConfigAll;
    EXPECT_EQ(loaded.constants().txt_lb_more_color(), "LB_MORE_COLOR");
    // Unknown fields are counted per message, so the nested one does not show up in the outer
    // count.
    EXPECT_EQ(loaded.GetReflection()->GetUnknownFields(loaded).field_count(), 1);
    EXPECT_EQ(loaded.constants().GetReflection()->GetUnknownFields(loaded.constants()).field_count(), 1);
}

TEST_F(CorvanConfigData, AMessageWithoutConstantsLoadsAndHasNoConstants) {
    GameConfigAll config = FullConfig();
    config.clear_constants();
    ASSERT_TRUE(CorvanConfig::LoadData(Packed(config)));
    // Const() is null both without a table and, as here, with a table whose message has no
    // constants; the ring count shows that the load itself worked.
    EXPECT_EQ(CorvanConfig::Const(), nullptr);
    EXPECT_EQ(CorvanConfig::ConfigAll->rings_size(), 1);
}

TEST_F(CorvanConfigData, ABrokenFileLeavesTheTableAsItWas) {
    const std::string good = Packed(FullConfig());
    GameConfigAll noVit = FullConfig();
    noVit.mutable_constants()->clear_item_type_vit();
    GameConfigAll ringWithoutColour = FullConfig();
    ringWithoutColour.mutable_rings(0)->clear_effectcolor();
    // Each case fails at a different stage. The uncompressed message starts with the tag 0A, which
    // is no zlib header. Dropping six bytes removes the four-byte checksum and two bytes before
    // it, while flipping the last bit leaves the data whole and spoils just the checksum. Four FF
    // bytes are a varint that never ends, and 0A 7F announces 127 bytes where three follow. The
    // last two parse but lack a required field, which the log must name by its path.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty file", "", "truncated"},
        {"not compressed", FullConfig().SerializeAsString(), "header"},
        {"cut short", good.substr(0, good.size() - 6), "truncated"},
        {"wrong checksum", good.substr(0, good.size() - 1) + char(good.back() ^ 1), "check"},
        {"not a message", DeflateZlib("\xff\xff\xff\xff"), "GameConfigAll"},
        {"constants longer than the file", DeflateZlib(std::string("\x0A\x7F" "abc", 5)), "GameConfigAll"},
        {"a required constant missing", Packed(noVit), "constants.ITEM_TYPE_VIT"},
        {"a ring field missing", Packed(ringWithoutColour), "rings[0].effectColor"},
    };
    ASSERT_TRUE(CorvanConfig::LoadData(good));
    // Compared by pointer below, so even an equal table built anew would count as a change.
    const auto previous = CorvanConfig::ConfigAll;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        EXPECT_FALSE(CorvanConfig::LoadData(c.bytes));
        EXPECT_EQ(CorvanConfig::ConfigAll, previous);
        // Fatal on failure, because the next line reads the first captured log line.
        ASSERT_EQ(log.Count(engine::LogLevel::Warning, "Data/GameConfig is unreadable"), 1u);
        EXPECT_TRUE(log.Contains(c.reason)) << log.Lines().front().text;
    }
}

class CorvanConfigLoad : public ::testing::Test {
protected:
    void SetUp() override {
        CorvanConfig::ConfigAll = nullptr;
        engine::Resources::SetRoot(folder.path);
    }
    void TearDown() override {
        engine::Resources::SetRoot({});
        CorvanConfig::ConfigAll = nullptr;
    }
    void WriteFile(const std::string& bytes) {
        std::filesystem::create_directories(folder.path / "Data");
        WriteFileText(folder.path / "Data" / "GameConfig", bytes);
        // Drops whatever Resources may have kept from before the write, so that Init sees these
        // bytes.
        engine::Resources::ClearCache();
    }
    // Runs Init and steps frames until it completes; the number of completions.
    int RunInit() {
        int completions = 0;
        // The callback refers to a local, so the five steps below have to be enough for it to run
        // before this method returns.
        CorvanConfig::GetSingleton()->Init([&] { ++completions; });
        EXPECT_EQ(completions, 0);  // never inside Init
        for (int frame = 0; frame < 5; ++frame) engine_.Step(1.0f / 30);
        return completions;
    }

    // Declared before the engine, so the engine is destroyed first and the folder outlasts it.
    TempFolder folder;
    engine::Engine engine_;
};

TEST_F(CorvanConfigLoad, AMissingFileStillCompletesWithNoTable) {
    engine::LogCapture log;
    EXPECT_EQ(RunInit(), 1);
    EXPECT_FALSE(CorvanConfig::ConfigAll);
    EXPECT_EQ(CorvanConfig::getConfig(), nullptr);
    EXPECT_TRUE(log.Contains("Load Start:Data/GameConfig"));
    EXPECT_TRUE(log.Contains("Load Success:Data/GameConfig"));
    EXPECT_TRUE(log.Contains("Load CallBack:null"));
}

TEST_F(CorvanConfigLoad, ThePackedFileIsLoaded) {
    WriteFile(Packed(FullConfig()));
    engine::LogCapture log;
    EXPECT_EQ(RunInit(), 1);
    ASSERT_TRUE(CorvanConfig::ConfigAll);
    EXPECT_EQ(CorvanConfig::Const()->txt_lb_guide_1(), "LB_GUIDE_1");
    EXPECT_TRUE(log.Contains("Load CallBack:bytes Data/GameConfig"));
    EXPECT_NE(CorvanConfig::Existing(), nullptr);
}

TEST_F(CorvanConfigLoad, ACorruptFileStillCompletesAndChangesNothing) {
    // 78 9C is a valid zlib header, so the failure comes later: the space (0x20) opens a stored
    // block, whose length bytes "ga" would need their complement next, and "rb" is not that.
    WriteFile(std::string("\x78\x9c garbage that is no stream", 28));
    EXPECT_EQ(RunInit(), 1);
    EXPECT_FALSE(CorvanConfig::ConfigAll);
}

TEST_F(CorvanConfigLoad, AThrowingCompletionIsContained) {
    WriteFile(Packed(FullConfig()));
    engine::LogCapture log;
    // The exception must not leave Step, and the table is already in place when the callback
    // throws.
    CorvanConfig::GetSingleton()->Init([] { throw std::runtime_error("launch step failed"); });
    for (int frame = 0; frame < 5; ++frame) engine_.Step(1.0f / 30);
    EXPECT_TRUE(CorvanConfig::ConfigAll);
    EXPECT_TRUE(log.Contains("launch step failed"));
}

}  // namespace
