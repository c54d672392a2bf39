// The packers run on the real sources of assets/, and the game reads back what they make.

#include "LaunchTestSupport.h"
#include "config/CorvanConfig.h"
#include "config/SaveFileStore.h"
#include "engine/core/Paths.h"
#include "lang/LangProxy.h"
#include "lang/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

namespace {

using namespace launch_test;

// The tests only read from this folder and write under their temporary one, so a run does not edit
// the real sources.
const fs::path kAssets = VANTLE_ASSETS_DIR;

// Runs a packer; its exit status. Paths are the test's own, quoted for the shell.
int RunTool(const char* tool, const fs::path& source, const fs::path& destination, const std::string& extra = "") {
    // The extra arguments stay outside the quotes so that the shell splits "--languages
    // ENGLISH,CHINESESIMPLIFIED" into the option and its value. The tool's error output is
    // dropped; only its exit status counts here.
    std::string command = std::string("'") + tool + "' '" + source.string() + "' '" + destination.string() + "' " +
                          extra + " 2>/dev/null";
    int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code, so it has to be unpacked. A run that did
    // not end by exiting becomes -1 and cannot pass for the status 1 that the bad-source cases
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A missing language records a failure under its name but does not stop the test: the caller gets
// an empty table and can go on without a null check. Otherwise the result belongs to `top`, which
// must stay alive while it is used.
const PlistDict& Table(const PlistDict& top, const char* language) {
    const PlistValue* value = top.Find(language);
    EXPECT_TRUE(value && value->AsDict()) << language;
    // Static because a reference to it leaves the function.
    static const PlistDict kNone;
    return value && value->AsDict() ? *value->AsDict() : kNone;
}

// Each test gets its own folder for the engine's paths and starts with a reset language proxy, so
// a table or device language set by one test does not reach the next.
class PackedAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // The override comes before the save store's Init, so that a path looked up there already
        // lies in the temporary folder.
        engine::Paths::SetOverride(folder.path);
        SaveFileStore::Instance().Init();
        LangProxy::ResetForTests();
    }
    void TearDown() override {
        LangProxy::ResetForTests();
        // TearDown runs before the fixture's members are destroyed, so the override is withdrawn
        // while the folder still exists.
        engine::Paths::SetOverride({});
    }
    // The packed language table, read back by the game's own reader.
    const PlistDict& PackedLanguages() {
        const fs::path packed = folder.path / "Data" / "Lang";
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void. After a failed pack the later checks fail as well.
        EXPECT_EQ(RunTool(VANTLE_LANGPACK, kAssets / "lang" / "Lang.plist", packed, "--languages ENGLISH,CHINESESIMPLIFIED"), 0);
        // A fixed device language keeps the result independent of the machine's own language
        // setting; it has to be in place before ChooseLanguage asks for it.
        LangProxy::Instance().SetDeviceLanguageSource([] { return std::string("ENGLISH"); });
        LangProxy::Instance().ChooseLanguage();
        EXPECT_TRUE(LangProxy::Instance().LoadText(ReadFile(packed)));
        static const PlistDict kNone;
        // The table belongs to the proxy, so the reference is good until the reset in TearDown.
        return LangProxy::Instance().texts ? *LangProxy::Instance().texts : kNone;
    }

    TempFolder folder;
};

TEST_F(PackedAssets, TheLanguageTableHasEveryKeyInBothLanguages) {
    const PlistDict& top = PackedLanguages();
    const PlistDict& english = Table(top, "ENGLISH");
    const PlistDict& chinese = Table(top, "CHINESESIMPLIFIED");
    // A lower bound, because the loops below would check nothing and pass on an empty table.
    EXPECT_GT(english.Size(), 50u);
    EXPECT_EQ(english.Size(), chinese.Size());
    for (const auto& [key, text] : english.Entries()) {
        EXPECT_TRUE(chinese.Contains(key)) << key;
        // AsString is dereferenced unchecked, here and below: the packer refuses a text that is no
        // string, as BadSourcesFailTheBuildAndLeaveNoFile shows.
        EXPECT_FALSE(text.AsString()->empty()) << key;
    }
    for (const auto& [key, text] : chinese.Entries()) EXPECT_TRUE(english.Contains(key)) << key;

    // What the packed file says is what the source says.
    std::optional<PlistDict> source = ParsePlist(ReadFile(kAssets / "lang" / "Lang.plist"));
    ASSERT_TRUE(source);
    for (const char* language : {"ENGLISH", "CHINESESIMPLIFIED"}) {
        const PlistDict& a = Table(*source, language);
        const PlistDict& b = Table(top, language);
        ASSERT_EQ(a.Size(), b.Size()) << language;
        // Entries are compared by position, so packing must keep the order of the keys as well as
        // their texts. The size check above keeps the index within both tables.
        for (std::size_t i = 0; i < a.Size(); ++i) {
            EXPECT_EQ(a.Entries()[i].first, b.Entries()[i].first);
            EXPECT_EQ(*a.Entries()[i].second.AsString(), *b.Entries()[i].second.AsString()) << a.Entries()[i].first;
        }
    }
}

TEST_F(PackedAssets, EveryKeyTheGameUsesHasATextAndChineseKeysGiveThemselvesBack) {
    const PlistDict& top = PackedLanguages();
    const PlistDict& english = Table(top, "ENGLISH");
    const PlistDict& chinese = Table(top, "CHINESESIMPLIFIED");
    // The list is kept by hand: a key newly used by the game is covered only once it is added
    // here.
    const char* keys[] = {
        LangProxy::LANG_NETWORK_ERROR, LangProxy::DIALOG_EXITAFFIRM_CONTEXT, LangProxy::DIALOG_EXITAFFIRM_TITLE,
        LangProxy::DIALOG_EXITAFFIRM_BTN_OK, LangProxy::DIALOG_EXITAFFIRM_BTN_CENTER, LangProxy::LB_GAME_OVER_TIP,
        LangProxy::LB_COMPLETED_NOTICE_TITLE, LangProxy::LB_COMPLETED_NOTICE_CONTEXT, LangProxy::SPEEDLEVELUP,
        LangProxy::SPEEDLEVELUP2, LangProxy::SPEEDLEVELUP3, LangProxy::LB_GUIDE_1, LangProxy::LB_GUIDE_2,
        LangProxy::LB_GUIDE_3, LangProxy::LB_GUIDE_4, LangProxy::LB_GUIDE_5, LangProxy::LB_GUIDE_6,
        LangProxy::LB_GUIDE_7, LangProxy::LB_GUIDE_8, LangProxy::LB_GUIDE_9, LangProxy::LB_GUIDE_10,
        LangProxy::LB_GAME_TIP, "LB_BATTLE_NOTIFY", "LB_BATTLE_SUCCESS_CNT", "LB_HOME_BEST_SCORE",
        // Texts the game passes as they are: dialogs, toasts and row texts.
        "退出游戏", "确定退出游戏吗？", "继续游戏", "确定", "取消", "通知", "提示", "抢夺次数已用尽", "已无可增加次数",
        "请输入姓名", "请输入支付宝账号", "提现成功,正在审核中", "账号初始化中，请稍后", "正在加载视频，请稍等。",
        "一台手机只可绑定一个支付宝账号，绑定之后不可更改，请确认是否正确。", "提现账号姓名绑定后不可更改，请确认是否正确。",
        "日期：%date%", "订单号：%id%", "加载中 ...",
    };
    // Matches one three-byte UTF-8 character from U+4000 to U+9FFF, byte by byte: 确 is E7 A1 AE
    // and matches, while the full-width colon, EF BC 9A, does not. Chinese punctuation alone
    // therefore does not count as Chinese text.
    static const std::regex kHan("[\xE4-\xE9][\x80-\xBF][\x80-\xBF]");
    for (const char* key : keys) {
        // Fatal, since the lookups below dereference what Find returns.
        ASSERT_TRUE(english.Contains(key)) << key;
        ASSERT_TRUE(chinese.Contains(key)) << key;
        const std::string& englishText = *english.Find(key)->AsString();
        const std::string& chineseText = *chinese.Find(key)->AsString();
        EXPECT_FALSE(std::regex_search(englishText, kHan)) << key << " → " << englishText;
        EXPECT_TRUE(std::regex_search(chineseText, kHan)) << key << " → " << chineseText;
        // A key such as LB_GUIDE_1 has no Chinese character and only needs a Chinese text, but 确定
        // has to come back as 确定 exactly.
        if (std::regex_search(std::string(key), kHan)) {
            EXPECT_EQ(chineseText, key);
        }
    }
    // Placeholders survive the translation.
    EXPECT_NE(english.Find("LB_BATTLE_NOTIFY")->AsString()->find("%name%"), std::string::npos);
    EXPECT_NE(english.Find("LB_BATTLE_NOTIFY")->AsString()->find("%value%"), std::string::npos);
    // Looking at one language for each key is enough: the packer refuses tables whose placeholders
    // differ, which the "other placeholders" case below checks.
    EXPECT_NE(chinese.Find("LB_BATTLE_SUCCESS_CNT")->AsString()->find("%cnt1%"), std::string::npos);
    EXPECT_NE(chinese.Find("LB_HOME_BEST_SCORE")->AsString()->find("%score%"), std::string::npos);
}

TEST_F(PackedAssets, TheGameConfigurationReadsBackAndNamesKeysOfTheLanguageTable) {
    const fs::path packed = folder.path / "Data" / "GameConfig";
    ASSERT_EQ(RunTool(VANTLE_CONFIGPACK, kAssets / "config" / "GameConfig.txtpb", packed), 0);
    std::string error;
    std::shared_ptr<const corvan::GameConfigAll> config = corvan::CorvanConfig::Parse(ReadFile(packed), &error);
    ASSERT_TRUE(config) << error;
    ASSERT_TRUE(config->has_constants());
    // Fatal, so that the loop does not index past the end of a shorter list.
    ASSERT_EQ(config->rings_size(), 11);
    for (int i = 0; i < 11; ++i) {
        // Order matters: the ring at index 0 must have uid 1 and the picture Textures/brick_1, the
        // one at index 10 uid 11 and Textures/brick_11.
        EXPECT_EQ(config->rings(i).uid(), i + 1);
        EXPECT_EQ(config->rings(i).filename(), "Textures/brick_" + std::to_string(i + 1));
        // The whole text must match: a hash and eight upper-case hexadecimal digits, so a
        // six-digit colour fails.
        EXPECT_TRUE(std::regex_match(config->rings(i).effectcolor(), std::regex("#[0-9A-F]{8}")));
    }

    const PlistDict& top = PackedLanguages();
    const corvan::GameConfigConstant& constants = config->constants();
    // Reflection walks the message's own fields, so a string constant added later is checked
    // without a change to the loop.
    const google::protobuf::Descriptor* type = constants.GetDescriptor();
    const google::protobuf::Reflection* fields = constants.GetReflection();
    int texts = 0;
    for (int i = 0; i < type->field_count(); ++i) {
        const google::protobuf::FieldDescriptor* field = type->field(i);
        // Each string constant is taken to be a language key; one with another meaning would fail
        // here.
        if (field->type() != google::protobuf::FieldDescriptor::TYPE_STRING) continue;
        ++texts;
        std::string key = fields->GetString(constants, field);
        EXPECT_TRUE(Table(top, "ENGLISH").Contains(key)) << field->name() << " = " << key;
        EXPECT_TRUE(Table(top, "CHINESESIMPLIFIED").Contains(key)) << field->name() << " = " << key;
    }
    // Shows that the loop really met the string fields. Adding or removing one means changing this
    // number.
    EXPECT_EQ(texts, 19);
}

TEST_F(PackedAssets, BadSourcesFailTheBuildAndLeaveNoFile) {
    const std::string config = ReadFile(kAssets / "config" / "GameConfig.txtpb");
    const std::string lang = ReadFile(kAssets / "lang" / "Lang.plist");
    // Both helpers change the first match only, and the searched text must match the asset
    // exactly, spaces included. When it is absent, find gives npos and erase or replace throws
    // std::out_of_range, so a case cannot quietly run on an unchanged source.
    auto without = [](std::string text, const std::string& line) {
        text.erase(text.find(line), line.size());
        return text;
    };
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Apart from the bare "constants {", each case is the real source with one edit, so the
    // refusal can be put down to that edit. For the key given twice, an extra LB_GUIDE_8 goes in
    // ahead of LB_GUIDE_7 and clashes with the entry the table already has.
    struct Case {
        const char* what;
        const char* tool;
        std::string source;
    } cases[] = {
        {"a required constant missing", VANTLE_CONFIGPACK, without(config, "  ITEM_TYPE_VIT: 1\n")},
        {"a ring field missing", VANTLE_CONFIGPACK, replaced(config, "uId: 3 ", "")},
        {"an unknown field", VANTLE_CONFIGPACK, replaced(config, "PUSH_DAILY_LEVEL: 5", "PUSH_DAILY_LEVEL: 5 NEW: 1")},
        {"a constant given twice", VANTLE_CONFIGPACK, replaced(config, "PUSH_DAILY_LEVEL: 5", "PUSH_DAILY_LEVEL: 5 PUSH_DAILY_LEVEL: 6")},
        {"not text format", VANTLE_CONFIGPACK, "constants {"},
        {"a language lacks a key", VANTLE_LANGPACK,
         without(lang, "    <key>LB_GUIDE_7</key><string>Excellent!</string>\n")},
        {"other placeholders", VANTLE_LANGPACK, replaced(lang, "Best: %score%", "Best: %best%")},
        {"a key given twice", VANTLE_LANGPACK,
         replaced(lang, "<key>LB_GUIDE_7</key>", "<key>LB_GUIDE_8</key><string>x</string><key>LB_GUIDE_7</key>")},
        {"not well-formed", VANTLE_LANGPACK, replaced(lang, "</plist>", "</dict>")},
        {"a text that is no string", VANTLE_LANGPACK,
         replaced(lang, "<string>Excellent!</string>", "<integer>1</integer>")},
        {"no English table", VANTLE_LANGPACK, replaced(lang, "<key>ENGLISH</key>", "<key>FRENCH</key>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path source = folder.path / "source";
        const fs::path destination = folder.path / "out" / "packed";
        WriteFile(source, c.source);
        // The planted file makes the check below stricter: the packer must remove an earlier
        // result, not merely write none, or a stale file could be taken for the new one.
        WriteFile(destination, "an older file");
        // The string_view makes this compare the text of the paths, not their pointers. Inside the
        // loop this flag hides the string `lang` above.
        const bool lang = std::string_view(c.tool) == VANTLE_LANGPACK;
        // Exactly 1 means the tool itself refused the source; a tool the shell cannot find gives
        // 127.
        EXPECT_EQ(RunTool(c.tool, source, destination, lang ? "--languages ENGLISH,CHINESESIMPLIFIED" : ""), 1);
        EXPECT_FALSE(fs::exists(destination));
    }
}

}  // namespace
