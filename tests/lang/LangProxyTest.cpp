/*
 * Drives the process-wide language proxy against a temporary save folder. The base fixture passes
 * packed property lists straight to LoadText, so choosing a language, look-ups, placeholders and
 * switching are checked without an engine. The derived fixture goes through Init and stepped
 * frames, and so covers reading the resource from disk. The language is chosen before the table is
 * read, and the names in the table may then narrow that choice. The proxy and the path override
 * outlive a test, so both are put back in TearDown.
 */
#include "lang/LangProxy.h"

#include "launch/LaunchTestSupport.h"
#include "config/SaveFileStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/resources/Resources.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include <gtest/gtest.h>

#include <any>
#include <string>

namespace {

using namespace launch_test;

class LangProxyTest : public ::testing::Test {
protected:
    // The path override precedes Init so that the store works in this test's folder. The source
    // reads `device` when it is called, so a test can still change the field before Load.
    void SetUp() override {
        engine::Paths::SetOverride(folder.path);
        SaveFileStore::Instance().Init();
        LangProxy::ResetForTests();
        proxy().SetDeviceLanguageSource([this] { return device; });
    }
    // The language source captures this fixture, so the proxy must not keep it once the test
    // object is gone.
    void TearDown() override {
        LangProxy::ResetForTests();
        engine::Paths::SetOverride({});
    }
    static LangProxy& proxy() { return LangProxy::Instance(); }
    // Chooses the language with the current device language and store, then reads `document`.
    void Load(const std::string& document = kTable) {
        // Choosing comes first because LoadText settles the final language against the names in
        // the table. A failed ASSERT here leaves only Load; the calling test runs on.
        proxy().ChooseLanguage();
        ASSERT_TRUE(proxy().LoadText(Packed(document)));
    }

    TempFolder folder;
    std::string device = "ENGLISH";
};

TEST_F(LangProxyTest, BeforeATableIsLoadedKeysShowAsTheyAre) {
    EXPECT_EQ(proxy().currentLang, "ENGLISH");
    EXPECT_FALSE(proxy().isInited);
    EXPECT_EQ(proxy().getText("LB_GAME_TIP"), "LB_GAME_TIP");
    EXPECT_EQ(proxy().getText(static_cast<const char*>(nullptr)), "");
    // Without a table the placeholder stays unfilled although a value is given; with one loaded,
    // the same literal is filled.
    EXPECT_EQ(proxy().getText("日期：%date%", {{"date", "2024/05/01"}}), "日期：%date%");
    EXPECT_TRUE(proxy().getTexts("LB_").empty());
    EXPECT_TRUE(proxy().getAllKey().empty());
    EXPECT_FALSE(proxy().IsLangKey("LB_GAME_TIP"));
}

// Precedence runs command line, stored choice, device. A name the table lacks is cut to a table
// name it contains: CHINESESIMPLIFIED becomes CHINESE with kTable but stays whole with
// onlySimplified. CHINESETRADITIONAL contains neither name in onlySimplified, so currentLang keeps
// it while the text comes from the English table, as for JAPANESE.
TEST_F(LangProxyTest, TheLanguageComesFromTheDeviceTheStoreAndTheCommandLine) {
    const std::string onlySimplified = R"(<plist><dict>
        <key>ENGLISH</key><dict><key>LB_GAME_TIP</key><string>Tap</string></dict>
        <key>CHINESESIMPLIFIED</key><dict><key>LB_GAME_TIP</key><string>点击</string></dict>
        </dict></plist>)";
    struct Case {
        const char* device;
        const char* stored;
        const char* commandLine;
        const std::string& file;
        const char* language;
        const char* tip;
    } cases[] = {
        {"CHINESE", "", "", kTable, "CHINESE", "点击相同数字"},  // CHINESESIMPLIFIED first, then narrowed
        {"CHINESESIMPLIFIED", "", "", kTable, "CHINESE", "点击相同数字"},
        {"CHINESETRADITIONAL", "", "", kTable, "CHINESE", "点击相同数字"},
        {"CHINESE", "", "", onlySimplified, "CHINESESIMPLIFIED", "点击"},
        {"CHINESETRADITIONAL", "", "", onlySimplified, "CHINESETRADITIONAL", "Tap"},  // no name it contains
        {"JAPANESE", "", "", kTable, "JAPANESE", "Tap matching neighbours"},
        {"UNKNOWN", "", "", kTable, "UNKNOWN", "Tap matching neighbours"},
        {"CHINESE", "ENGLISH", "", kTable, "ENGLISH", "Tap matching neighbours"},     // the player's choice wins
        {"ENGLISH", "CHINESE", "", kTable, "CHINESE", "点击相同数字"},
        {"ENGLISH", "CHINESE", "en_US.UTF-8", kTable, "ENGLISH", "Tap matching neighbours"},  // --lang wins
        {"ENGLISH", "", "zh_CN", kTable, "CHINESE", "点击相同数字"},
        {"ENGLISH", "", "zh", onlySimplified, "CHINESESIMPLIFIED", "点击"},
        {"ENGLISH", "", "chinese", onlySimplified, "CHINESESIMPLIFIED", "点击"},
        {"ENGLISH", "", "ENGLISH", kTable, "ENGLISH", "Tap matching neighbours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " / " + c.stored + " / " + c.commandLine);
        // The save store is a separate singleton, so a row's stored choice is deleted in its own
        // step. The source is installed again after each reset.
        LangProxy::ResetForTests();
        device = c.device;
        proxy().SetDeviceLanguageSource([this] { return device; });
        SaveFileStore::Instance().DeleteKey(LangProxy::KEY_LANG);
        if (*c.stored) SaveFileStore::Instance().Set<std::string>(LangProxy::KEY_LANG, c.stored);
        proxy().SetLanguageOverride(c.commandLine);
        Load(c.file);
        EXPECT_EQ(proxy().currentLang, c.language);
        EXPECT_EQ(proxy().getText("LB_GAME_TIP"), c.tip);
    }
}

// The fallback to English serves a language that has no table at all, not single keys missing from
// a table that exists.
TEST_F(LangProxyTest, AKeyTheTableLacksStandsForItself) {
    device = "CHINESE";
    Load();
    EXPECT_EQ(proxy().getText("LB_GAME_TIP"), "点击相同数字");
    // Only the English table has it: the Chinese table is the one in use, so the key shows.
    EXPECT_EQ(proxy().getText("LB_GUIDE_1"), "LB_GUIDE_1");
    EXPECT_EQ(proxy().getText("抢夺成功"), "抢夺成功");
    EXPECT_TRUE(proxy().IsLangKey("LB_GAME_TIP"));
    EXPECT_FALSE(proxy().IsLangKey("LB_GUIDE_1"));
    EXPECT_FALSE(proxy().IsLangKey("网络异常"));  // its own text: a key that shows as itself
    EXPECT_TRUE(proxy().IsChinese());
}

TEST_F(LangProxyTest, TheChineseTextsTheGamePassesAsKeysShowInEveryLanguage) {
    Load();
    EXPECT_EQ(proxy().getText(LangProxy::LANG_NETWORK_ERROR), "Network error");
    EXPECT_FALSE(proxy().IsChinese());
    // The switch works on the table already loaded; no second LoadText is needed.
    proxy().ChangeLanguage("CHINESE");
    EXPECT_EQ(proxy().getText(LangProxy::LANG_NETWORK_ERROR), "网络异常");
}

TEST_F(LangProxyTest, PlaceholdersAreFilledAfterTheLookUp) {
    Load();
    EXPECT_EQ(proxy().getText("LB_BATTLE_NOTIFY", {{"name", "Ann"}, {"value", "1.23元"}}), "Ann took 1.23元");
    // A literal that is no key keeps its own placeholders.
    EXPECT_EQ(proxy().getText("日期：%date%", {{"date", "2024/05/01 12:00:00"}}), "日期：2024/05/01 12:00:00");
    EXPECT_EQ(proxy().getText("%a%%a%", {{"a", "x"}}), "xx");
    EXPECT_EQ(proxy().getText("%a%", {{"a", "%a%"}}), "%a%");  // a value naming its own placeholder stops
    EXPECT_EQ(proxy().getText("%b% %unknown%", {{"b", "B"}}), "B %unknown%");

    // Name/value pairs: values are looked up too; a name without a value is ignored.
    EXPECT_EQ(proxy().getText(std::string_view("LB_BATTLE_NOTIFY"), std::vector<std::string>{"name", "网络异常", "value"}),
              "Network error took %value%");
    EXPECT_EQ(proxy().getText(std::string_view("订单号：%id%"), std::vector<std::string>{"id", "A1"}), "订单号：A1");
}

TEST_F(LangProxyTest, StoredBreaksBlanksAndEntitiesShowAsMeant) {
    Load();
    EXPECT_EQ(proxy().getText("LB_TWO_LINES"), "First\nSecond\nThird");
    EXPECT_EQ(proxy().getText("LB_BLANKS"), "a b  c");
    EXPECT_EQ(proxy().getText("LB_QUOTES"), "\"It's\" <ok>");
}

TEST_F(LangProxyTest, ListsOfTextsAndLanguages) {
    Load();
    // The argument is trimmed before it is matched, and the result holds the texts, not their
    // keys. getAllKey, in contrast, returns the language names, in table order.
    EXPECT_EQ(proxy().getTexts("  LB_GUIDE \n"), (std::vector<std::string>{"Guide one", "Guide two"}));
    EXPECT_EQ(proxy().getAllKey(), (std::vector<std::string>{"ENGLISH", "CHINESE"}));
}

TEST_F(LangProxyTest, ChangingTheLanguageStoresItAndTellsTheBus) {
    Load();
    int sent = 0;
    bool emptyPayload = false;
    UI::Message::Listener listener([&](const std::any& payload) {
        ++sent;
        emptyPayload = !payload.has_value();
    });
    UI::Message::AddListener(UI::MsgType::CHANGE_LANGUAGE, listener);
    proxy().ChangeLanguage("CHINESE");
    // The listener captures locals by reference, so it has to leave the shared bus before the test
    // returns. No frame is stepped before the checks: the message arrives within ChangeLanguage.
    UI::Message::RemoveListener(UI::MsgType::CHANGE_LANGUAGE, listener);

    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(emptyPayload);
    EXPECT_EQ(proxy().currentLang, "CHINESE");
    EXPECT_EQ(proxy().getText("LB_GAME_TIP"), "点击相同数字");
    // The key is written out instead of using KEY_LANG, so changing the constant's value, which
    // would orphan choices already saved, fails here.
    EXPECT_EQ(SaveFileStore::Instance().Get<std::string>("lang", ""), "CHINESE");
    // In memory only until the game saves.
    EXPECT_EQ(ReadFile(SaveFileStore::Instance().FilePath()).find("CHINESE"), std::string::npos);
    ASSERT_TRUE(SaveFileStore::Instance().Save());
    EXPECT_NE(ReadFile(SaveFileStore::Instance().FilePath()).find(R"({"Key":"lang","Value":"CHINESE"})"),
              std::string::npos);

    // The next start takes the stored choice over the device language.
    LangProxy::ResetForTests();
    // Running Init again after the reset imitates a new start. With ENGLISH from the device,
    // CHINESE can come only from the store.
    SaveFileStore::Instance().Init();
    proxy().SetDeviceLanguageSource([] { return std::string("ENGLISH"); });
    Load();
    EXPECT_EQ(proxy().currentLang, "CHINESE");
}

TEST_F(LangProxyTest, FillerAfterTheDocumentIsIgnored) {
    proxy().ChooseLanguage();
    // The length 10 counts three NULs and the seven characters after them; a string built from the
    // bare literal would end at the first NUL.
    EXPECT_TRUE(proxy().LoadText(Packed(std::string(kTable) + std::string("\0\0\0<filler", 10))));
    EXPECT_EQ(proxy().getText("LB_GAME_TIP"), "Tap matching neighbours");
}

TEST_F(LangProxyTest, TheTableReadIsSummedUpInOneLine) {
    engine::LogCapture log;
    Load();
    std::string document = kTable;
    document.pop_back();  // the line feed after the closing tag is filler
    std::vector<engine::LogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << "one line, not the whole document";
    // The byte count is that of the trimmed document. The Chinese count is read from the parsed
    // table, but the English 8 is fixed, so it changes with the number of English texts in kTable.
    EXPECT_EQ(lines.front().text, "LoadText: 2 languages (ENGLISH 8 texts, CHINESE " +
                                      std::to_string(proxy().texts->Find("CHINESE")->AsDict()->Size()) + " texts), " +
                                      std::to_string(document.size()) + " bytes");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u);
}

// The rows fail at different stages: unpacking, finding the end of the document, parsing, and
// looking for the table. The binary row does contain "plist>", so the search for the end accepts
// it and the parser has to refuse it.
TEST_F(LangProxyTest, ABrokenFileIsLoggedAndKeysShowAsTheyAre) {
    const std::string good = Packed(kTable);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not compressed", kTable},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no closing tag", Packed("<dict><key>ENGLISH</key><dict></dict></dict>")},
        {"not well-formed", Packed("<plist><dict><key>ENGLISH</key><dict></plist>")},
        {"no table", Packed("<plist><array/></plist>")},
        {"binary", Packed(std::string("\0\xff\xfe plist>", 10))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LangProxy::ResetForTests();
        // Declared inside the loop so that the expected single error covers one row only.
        engine::LogCapture log;
        EXPECT_FALSE(proxy().LoadText(c.bytes));
        EXPECT_FALSE(proxy().isInited);
        EXPECT_EQ(proxy().getText("LB_GAME_TIP"), "LB_GAME_TIP");
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "LoadText failed: "), 1u);
    }
}

TEST_F(LangProxyTest, InvalidUtf8InTheFileIsShownAsReplacementCharacters) {
    std::string document = kTable;
    // The five bytes of "Guide" become "Gu", FF and C3. FF never occurs in UTF-8, and C3 needs a
    // continuation byte but meets a blank, so each turns into one U+FFFD, which is EF BF BD in
    // UTF-8.
    document.replace(document.find("Guide one"), 5, "Gu\xff\xc3");
    proxy().ChooseLanguage();
    ASSERT_TRUE(proxy().LoadText(Packed(document)));
    EXPECT_EQ(proxy().getText("LB_GUIDE_1"), "Gu\xEF\xBF\xBD\xEF\xBF\xBD one");
}

class LangProxyLoad : public LangProxyTest {
protected:
    void SetUp() override {
        LangProxyTest::SetUp();
        engine::Resources::SetRoot(folder.path / "res");
    }
    void TearDown() override {
        engine::Resources::SetRoot({});
        LangProxyTest::TearDown();
    }
    // Returns how often the completion ran, so a caller can require exactly one call, after a
    // failure too. The check right after Init demands that the callback is deferred; the five
    // frames let the load finish.
    int RunInit() {
        int completions = 0;
        proxy().Init([&] { ++completions; });
        EXPECT_EQ(completions, 0);
        for (int frame = 0; frame < 5; ++frame) engine_.Step(1.0f / 30);
        return completions;
    }
    engine::Engine engine_;
};

TEST_F(LangProxyLoad, TheShippedFileIsLoadedAndTheLaunchGoesOn) {
    WriteFile(folder.path / "res" / "Data" / "Lang", Packed(kTable));
    // Set before RunInit, because Init chooses the language itself; this test never calls
    // ChooseLanguage.
    device = "CHINESESIMPLIFIED";
    engine::LogCapture log;
    EXPECT_EQ(RunInit(), 1);
    EXPECT_TRUE(proxy().isInited);
    EXPECT_EQ(proxy().currentLang, "CHINESE");
    EXPECT_EQ(proxy().getText("LB_GAME_TIP"), "点击相同数字");
    EXPECT_TRUE(log.Contains("Load Start:Data/Lang"));
    EXPECT_TRUE(log.Contains("Load CallBack:bytes Data/Lang"));
}

TEST_F(LangProxyLoad, AMissingFileIsLoggedAndTheLaunchGoesOn) {
    engine::LogCapture log;
    EXPECT_EQ(RunInit(), 1);
    EXPECT_FALSE(proxy().isInited);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Lang Asset is null!"), 1u);
    EXPECT_EQ(proxy().getText("LB_GAME_TIP"), "LB_GAME_TIP");
}

TEST_F(LangProxyLoad, ACorruptFileIsLoggedAndTheLaunchGoesOn) {
    // The resource exists here, so the error has to come from LoadText and not from the
    // missing-asset case.
    WriteFile(folder.path / "res" / "Data" / "Lang", "\x78\x9c not really a stream");
    engine::LogCapture log;
    EXPECT_EQ(RunInit(), 1);
    EXPECT_FALSE(proxy().isInited);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "LoadText failed"), 1u);
}

}  // namespace
