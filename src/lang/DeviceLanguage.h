#pragma once
// The device language as the language table names it: its English name as one upper-case word
// ("ENGLISH", "CHINESESIMPLIFIED", "CHINESETRADITIONAL", "CHINESE", "JAPANESE", ...; "UNKNOWN" when there is
// none). On the desktop it comes from the locale of the environment.

#include <string>
#include <string_view>

// The language of a POSIX locale name: "zh_CN.UTF-8" → CHINESESIMPLIFIED, "zh_TW" → CHINESETRADITIONAL,
// "zh" → CHINESE, "en_GB" → ENGLISH, "C", "POSIX" or "" → UNKNOWN. Script tags count too ("zh_Hant").
std::string LanguageFromLocale(std::string_view locale);

// The language of the first of LC_ALL, LC_MESSAGES, LANG that is set and not empty (the order the C library
// honours them in); UNKNOWN when none is.
std::string DeviceLanguage();

// A language the player names (--lang): a locale name ("zh_CN", "en") becomes its language, anything else is
// taken as a language name in upper case ("english" → ENGLISH). "" stays "".
std::string LanguageFromName(std::string_view name);
