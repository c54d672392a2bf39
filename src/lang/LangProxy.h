#pragma once
// LangProxy: the language table "Data/Lang" and the texts of the current language.
//
//   LangProxy::Instance().Init([] { /* loaded or not: go on */ });     // the launch sequence, once
//   std::string tip = LangProxy::Instance().getText("LB_GAME_TIP");
//   std::string row = LangProxy::Instance().getText("日期：%date%", {{"date", "2024/05/01 12:00:00"}});
//
// A key is looked up in the current language's table (the default ENGLISH table when the file has none for the
// language); a key the table lacks stands for itself, so callers may pass keys or ready text and always get
// something to show. "%name%" placeholders are filled in after the look-up. Until a table is loaded every key is
// shown exactly as it is, placeholders included.
// The language: the device's (CHINESE counts as CHINESESIMPLIFIED), replaced by the stored "lang" of the save
// file, replaced by the language named on the command line (SetLanguageOverride); narrowed to a language of the
// file whose name it contains (CHINESESIMPLIFIED → CHINESE when only CHINESE exists). Main thread only.

#include "lang/PropertyList.h"
#include "util/Singleton.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LangProxy : public Singleton<LangProxy> {
public:
    static constexpr const char* kResourcePath = "Data/Lang";
    // The save-file key of the player's language.
    static constexpr const char* KEY_LANG = "lang";

    // Keys the code names.
    static constexpr const char* LANG_NETWORK_ERROR = "网络异常";
    static constexpr const char* DIALOG_EXITAFFIRM_CONTEXT = "LB_DIALOG_EXITAFFIRM_CONTEXT";
    static constexpr const char* DIALOG_EXITAFFIRM_TITLE = "LB_DIALOG_EXITAFFIRM_TITLE";
    static constexpr const char* DIALOG_EXITAFFIRM_BTN_OK = "LB_DIALOG_EXITAFFIRM_BTN_OK";
    static constexpr const char* DIALOG_EXITAFFIRM_BTN_CENTER = "LB_DIALOG_EXITAFFIRM_BTN_CENTER";
    static constexpr const char* LB_GAME_OVER_TIP = "LB_GAME_OVER_TIP";
    // A screen's own file is missing or broken; "%file%" names it.
    static constexpr const char* LB_DAMAGED_FILES = "LB_DAMAGED_FILES";
    static constexpr const char* LB_COMPLETED_NOTICE_TITLE = "LB_COMPLETED_NOTICE_TITLE";
    static constexpr const char* LB_COMPLETED_NOTICE_CONTEXT = "LB_COMPLETED_NOTICE_CONTEXT";
    static constexpr const char* SPEEDLEVELUP = "SPEEDLEVELUP";
    static constexpr const char* SPEEDLEVELUP2 = "SPEEDLEVELUP2";
    static constexpr const char* SPEEDLEVELUP3 = "SPEEDLEVELUP3";
    static constexpr const char* LB_GUIDE_1 = "LB_GUIDE_1";
    static constexpr const char* LB_GUIDE_2 = "LB_GUIDE_2";
    static constexpr const char* LB_GUIDE_3 = "LB_GUIDE_3";
    static constexpr const char* LB_GUIDE_4 = "LB_GUIDE_4";
    static constexpr const char* LB_GUIDE_5 = "LB_GUIDE_5";
    static constexpr const char* LB_GUIDE_6 = "LB_GUIDE_6";
    static constexpr const char* LB_GUIDE_7 = "LB_GUIDE_7";
    static constexpr const char* LB_GUIDE_8 = "LB_GUIDE_8";
    static constexpr const char* LB_GUIDE_9 = "LB_GUIDE_9";
    static constexpr const char* LB_GUIDE_10 = "LB_GUIDE_10";
    static constexpr const char* LB_GAME_TIP = "LB_GAME_TIP";

    // Language name → table of text key → text, in file order; null until a file has been read.
    std::shared_ptr<const PlistDict> texts;
    std::string DefaultLang = "ENGLISH";
    // The language in use: ENGLISH until Init.
    std::string currentLang = "ENGLISH";
    // A language file has been parsed.
    bool isInited = false;
    // Key-usage recording: kept switched off (Record and LoadRecord do nothing).
    std::vector<std::string> useList;
    std::string useKeyPath = "Library/langUseKey.txt";

    // Chooses the language and starts loading "Data/Lang"; `onComplete` (if given) runs on a later frame once the
    // load has ended, whether the file was there, broken ("LoadText failed: ...") or missing
    // ("Lang Asset is null!"). Needs a running engine for the load.
    void Init(std::function<void()> onComplete);
    // Chooses the language as Init does, without loading anything.
    void ChooseLanguage();
    // Reads one packed language file (zlib stream of the XML property list); false when it cannot be read, and
    // then keys are shown as they are. Narrows currentLang to a language of the file.
    bool LoadText(std::string_view asset);

    // The text of `key` in the current language (see above) with every "%name%" of `replaces` filled in.
    // A null key gives "".
    std::string getText(std::string_view key, const std::map<std::string, std::string>& replaces = {});
    std::string getText(const char* key, const std::map<std::string, std::string>& replaces = {});
    // `replaceParams` is name, value, name, value ...; each value is itself looked up first. A name without a
    // value is ignored.
    std::string getText(std::string_view key, const std::vector<std::string>& replaceParams);
    // Every text of the current language whose key contains `key` (trimmed), in table order.
    std::vector<std::string> getTexts(std::string_view key);
    // True when `key` has a text of its own.
    bool IsLangKey(std::string_view key);
    // The current language is CHINESE, CHINESESIMPLIFIED or CHINESETRADITIONAL.
    bool IsChinese() const;
    // Switches the language: stores it under "lang" in the save file (reaching the disk at the next save) and
    // sends CHANGE_LANGUAGE, which every LocalizedText answers by showing its text again.
    void ChangeLanguage(const std::string& language);
    // The language names of the file, in file order.
    std::vector<std::string> getAllKey() const;

    // The language of this run named on the command line (a language name or a locale, "ENGLISH", "zh_CN");
    // it beats the device language and the stored one at the next Init; "" forgets it. Not stored.
    void SetLanguageOverride(std::string_view language);
    // Where ChooseLanguage reads the device language (the locale by default); tests replace it.
    void SetDeviceLanguageSource(std::function<std::string()> source);

    void Record(const std::string& key) { (void)key; }
    void LoadRecord() {}

private:
    friend class Singleton<LangProxy>;
    LangProxy() = default;

    // The table texts are taken from (narrowing currentLang as getText does), or nullptr.
    const PlistDict* CurrentTable();
    // The first language name of the file contained in `language`.
    std::optional<std::string> ContainedLanguage(std::string_view language) const;
    std::string Lookup(std::string_view key, const std::vector<std::pair<std::string, std::string>>& replaces);

    std::string override_;
    std::function<std::string()> deviceLanguage_;
};
