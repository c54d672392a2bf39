/*
 * Checks how a language name is derived from a locale string, from a name typed by the user, and
 * from the process environment. The first two are plain tables of input and expected result. The
 * last changes real environment variables, which the whole process shares, so a scope guard puts
 * each one back before the next case runs.
 */
#include "lang/DeviceLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Case, encoding and modifier don't matter: "EN_gb" and "de_DE@euro" still resolve. For Chinese
// the region or script picks the variant, and it must match whole: "zh_CNX" falls back to plain
// CHINESE.
TEST(DeviceLanguage, LocaleNamesBecomeLanguageNames) {
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {
        {"zh_CN.UTF-8", "CHINESESIMPLIFIED"}, {"zh_SG", "CHINESESIMPLIFIED"}, {"zh-Hans", "CHINESESIMPLIFIED"},
        {"zh_TW.Big5", "CHINESETRADITIONAL"}, {"zh_HK", "CHINESETRADITIONAL"}, {"zh_Hant_MO", "CHINESETRADITIONAL"},
        {"zh", "CHINESE"},                    {"zh.UTF-8", "CHINESE"},       {"en_US.UTF-8", "ENGLISH"},
        {"en", "ENGLISH"},                    {"EN_gb", "ENGLISH"},          {"de_DE@euro", "GERMAN"},
        {"ja_JP.eucJP", "JAPANESE"},          {"pt_BR", "PORTUGUESE"},       {"nb_NO", "NORWEGIAN"},
        {"C", "UNKNOWN"},                     {"C.UTF-8", "UNKNOWN"},        {"POSIX", "UNKNOWN"},
        {"", "UNKNOWN"},                      {"xx_YY", "UNKNOWN"},          {"zh_CNX", "CHINESE"},
    };
    for (const Case& c : cases) EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << c.locale;
}

// Accepts a language name in any case or a locale name. Empty input stays empty instead of
// becoming UNKNOWN.
TEST(DeviceLanguage, NamesFromTheCommandLine) {
    EXPECT_EQ(LanguageFromName("english"), "ENGLISH");
    EXPECT_EQ(LanguageFromName("ChineseSimplified"), "CHINESESIMPLIFIED");
    EXPECT_EQ(LanguageFromName("zh_CN"), "CHINESESIMPLIFIED");
    EXPECT_EQ(LanguageFromName("zh"), "CHINESE");
    EXPECT_EQ(LanguageFromName("en-US"), "ENGLISH");
    EXPECT_EQ(LanguageFromName("thai"), "THAI");
    EXPECT_EQ(LanguageFromName(""), "");
}

// Sets (or, with nullopt, clears) one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string at once, because the pointer from getenv may not survive the setenv
        // or unsetenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    // Empty optional means the variable was not set, which is restored differently from one set to
    // "".
    std::optional<std::string> old_;
};

TEST(DeviceLanguage, TheEnvironmentIsReadInTheCLibrarysOrder) {
    struct Case {
        std::optional<std::string> all, messages, lang;
        const char* language;
    } cases[] = {
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", "CHINESESIMPLIFIED"},
        {std::nullopt, "fr_FR", "zh_CN", "FRENCH"},
        {"en_US", "fr_FR", "zh_CN", "ENGLISH"},
        {"", "", "zh_TW", "CHINESETRADITIONAL"},  // empty counts as unset
        {std::nullopt, std::nullopt, std::nullopt, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        // All three are set or cleared for every case, so the machine's own locale can't leak in.
        // In the second row LC_ALL is cleared and fr_FR in LC_MESSAGES beats zh_CN in LANG, giving
        // FRENCH.
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(DeviceLanguage(), c.language);
    }
}

}  // namespace
