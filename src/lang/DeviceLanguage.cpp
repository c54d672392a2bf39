/*
 * Turns locale names, or words typed by the player, into the upper-case language names the text
 * table uses. The environment and player input both end in LanguageFromLocale, which cuts the name
 * into a language code and a rest. Chinese is decided by the rest, every other code by a table of
 * two-letter codes. Nothing is kept between calls, and a code that is not found gives "UNKNOWN"
 * rather than an error.
 */
#include "lang/DeviceLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF,
    // which bytes above 0x7F would be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

// ISO 639 codes to the names the table uses.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "AFRIKAANS"}, {"ar", "ARABIC"},     {"eu", "BASQUE"},    {"be", "BELARUSIAN"}, {"bg", "BULGARIAN"},
    {"ca", "CATALAN"},   {"cs", "CZECH"},      {"da", "DANISH"},    {"nl", "DUTCH"},      {"en", "ENGLISH"},
    {"et", "ESTONIAN"},  {"fo", "FAROESE"},    {"fi", "FINNISH"},   {"fr", "FRENCH"},     {"de", "GERMAN"},
    {"el", "GREEK"},     {"he", "HEBREW"},     {"iw", "HEBREW"},    {"is", "ICELANDIC"},  {"id", "INDONESIAN"},
    {"in", "INDONESIAN"}, {"it", "ITALIAN"},   {"ja", "JAPANESE"},  {"ko", "KOREAN"},     {"lv", "LATVIAN"},
    {"lt", "LITHUANIAN"}, {"nb", "NORWEGIAN"}, {"nn", "NORWEGIAN"}, {"no", "NORWEGIAN"},  {"pl", "POLISH"},
    {"pt", "PORTUGUESE"}, {"ro", "ROMANIAN"},  {"ru", "RUSSIAN"},   {"sh", "SERBOCROATIAN"}, {"sr", "SERBOCROATIAN"},
    {"hr", "SERBOCROATIAN"}, {"bs", "SERBOCROATIAN"}, {"sk", "SLOVAK"}, {"sl", "SLOVENIAN"}, {"es", "SPANISH"},
    {"sv", "SWEDISH"},   {"th", "THAI"},       {"tr", "TURKISH"},   {"uk", "UKRAINIAN"},  {"vi", "VIETNAMESE"},
    {"hu", "HUNGARIAN"},
};

std::string ChineseVariant(std::string_view rest) {
    // rest: what follows "zh": region and/or script, e.g. "_CN", "-Hant-TW", "_Hans_SG".
    std::string tags = Lower(rest);
    // Finds a tag only as a whole part of the name: it must follow '_' or '-' and must not run on
    // into another letter. In "_cn" the tag "cn" is found at 1, after the '_', and ends the
    // string, so it counts. A failed hit moves the search on by one character.
    auto has = [&](std::string_view tag) {
        for (std::size_t at = tags.find(tag); at != std::string::npos; at = tags.find(tag, at + 1)) {
            bool startsPart = at > 0 && (tags[at - 1] == '_' || tags[at - 1] == '-');
            bool endsPart = at + tag.size() == tags.size() || !std::isalpha(static_cast<unsigned char>(tags[at + tag.size()]));
            if (startsPart && endsPart) return true;
        }
        return false;
    };
    if (has("hant") || has("tw") || has("hk") || has("mo")) return "CHINESETRADITIONAL";
    if (has("hans") || has("cn") || has("sg")) return "CHINESESIMPLIFIED";
    return "CHINESE";
}

}  // namespace

std::string LanguageFromLocale(std::string_view locale) {
    // Drop the codeset and modifier: "zh_CN.UTF-8@euro" → "zh_CN".
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    // npos is the largest size_t, so min picks the separator that exists, or the nearer of two.
    // With neither, substr takes the whole name as the code and rest stays empty.
    std::size_t split = std::min(locale.find('_'), locale.find('-'));
    std::string code = Lower(locale.substr(0, split));
    std::string_view rest = split == std::string_view::npos ? std::string_view() : locale.substr(split);
    if (code == "zh") return ChineseVariant(rest);
    for (const auto& [iso, name] : kLanguages)
        if (code == iso) return std::string(name);
    return "UNKNOWN";
}

std::string DeviceLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with a value decides alone: LC_ALL=C gives UNKNOWN even if LANG names
        // a language.
        if (value && *value) return LanguageFromLocale(value);
    }
    return "UNKNOWN";
}

std::string LanguageFromName(std::string_view name) {
    std::size_t letters = 0;
    while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters]))) ++letters;
    // "zh_CN" has two leading letters followed by '_', so it is read as a locale; "english" has
    // seven and is only put in upper case. A two- or three-letter word that is not in the code
    // table therefore becomes UNKNOWN.
    bool localeLike = letters >= 2 && letters <= 3 &&
                      (letters == name.size() || std::string_view("_-.@").find(name[letters]) != std::string_view::npos);
    return localeLike ? LanguageFromLocale(name) : Upper(name);
}
