/*
 * Turns the dotted version text into one decimal number by skipping the dots and adding up the
 * digits.
 */
#include "backend/protocol/AppVersion.h"

#include <limits>

#ifndef VANTLE_VERSION_TEXT
#error "VANTLE_VERSION_TEXT comes from the project version (src/backend/CMakeLists.txt)"
#endif

namespace ThirdInnerSdk {

std::optional<int32_t> ApplicationVersionNumber(std::string_view versionText) {
    int64_t value = 0;
    bool any = false;
    for (char c : versionText) {
        if (c == '.') continue;
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow before the 32-bit limit is
        // noticed, however long the text.
        if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
        any = true;
    }
    if (!any) return std::nullopt;
    return int32_t(value);
}

std::string_view ApplicationVersionText() { return VANTLE_VERSION_TEXT; }

// A version text that cannot be read as a number gives 0.
int32_t ApplicationVersion() { return ApplicationVersionNumber(ApplicationVersionText()).value_or(0); }

}  // namespace ThirdInnerSdk
