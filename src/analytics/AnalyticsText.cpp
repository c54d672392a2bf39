/*
 * Turns loosely typed event values into strings, and measures or cuts UTF-8 text in UTF-16 units.
 * Values are matched by their exact stored type, one candidate after another, with the demangled
 * type name as the fallback. The length and prefix functions step through text with the same
 * decoder, so they agree on where characters begin, even in malformed input.
 */
#include "analytics/AnalyticsText.h"

#include "util/TypeName.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace analytics_text {
namespace {

// No conversion takes place: an std::any holding an int does not match long, which is why int,
// long and long long have separate branches.
template <class T>
bool Is(const std::any& value) {
    return value.type() == typeid(T);
}

// Formats in the number's own type: 0.1f gives "0.1", while the same value widened to double would
// give "0.10000000149011612".
template <class Number>
std::string Shortest(Number number) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), number);
    if (error != std::errc()) return {};
    return std::string(buffer, end);
}

// Bytes of the UTF-8 character at `text[i]` and its UTF-16 length; a broken sequence is one byte, one unit.
std::pair<std::size_t, std::size_t> NextCharacter(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    // Continuation bytes (0x80 to 0xBF), 0xC0, 0xC1 and bytes above 0xF4 cannot start a valid
    // character, so they keep length 1, as ASCII does.
    if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else if (lead >= 0xE0)
        length = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC2)
        length = 2;
    // Checked before the following bytes are read, so a character cut off at the end of the text
    // never causes a read past it.
    if (length == 1 || i + length > text.size()) return {1, 1};
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return {1, 1};
    // A four-byte character needs a surrogate pair in UTF-16, hence two units.
    return {length, length == 4 ? 2 : 1};
}

}  // namespace

std::string ValueText(const std::any& value) {
    if (!value.has_value()) return {};
    if (Is<std::string>(value)) return std::any_cast<const std::string&>(value);
    if (Is<const char*>(value)) {
        const char* text = std::any_cast<const char*>(value);
        // A null pointer becomes empty text, because std::string must not be built from null.
        return text ? text : "";
    }
    if (Is<char*>(value)) {
        const char* text = std::any_cast<char*>(value);
        return text ? text : "";
    }
    if (Is<std::string_view>(value)) return std::string(std::any_cast<std::string_view>(value));
    if (Is<bool>(value)) return std::any_cast<bool>(value) ? "True" : "False";
    if (Is<int>(value)) return std::to_string(std::any_cast<int>(value));
    if (Is<long>(value)) return std::to_string(std::any_cast<long>(value));
    if (Is<long long>(value)) return std::to_string(std::any_cast<long long>(value));
    if (Is<unsigned>(value)) return std::to_string(std::any_cast<unsigned>(value));
    if (Is<unsigned long>(value)) return std::to_string(std::any_cast<unsigned long>(value));
    if (Is<unsigned long long>(value)) return std::to_string(std::any_cast<unsigned long long>(value));
    if (Is<short>(value)) return std::to_string(std::any_cast<short>(value));
    if (Is<float>(value)) return Shortest(std::any_cast<float>(value));
    if (Is<double>(value)) return Shortest(std::any_cast<double>(value));
    if (Is<char>(value)) return std::string(1, std::any_cast<char>(value));
    return util_detail::Demangle(value.type().name());
}

AnalyticsTexts Texts(const AnalyticsParams* params) {
    AnalyticsTexts texts;
    if (!params) return texts;
    for (const auto& [key, value] : *params) texts[key] = ValueText(value);
    return texts;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto [bytes, characterUnits] = NextCharacter(text, i);
        i += bytes;
        units += characterUnits;
    }
    return units;
}

std::string Utf16Prefix(std::string_view text, std::size_t units) {
    std::size_t taken = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        auto [bytes, characterUnits] = NextCharacter(text, i);
        // With a limit of 3, two ASCII letters followed by a four-byte character stop at 2 units,
        // since 2 + 2 exceeds 3.
        if (taken + characterUnits > units) break;
        taken += characterUnits;
        i += bytes;
    }
    return std::string(text.substr(0, i));
}

}  // namespace analytics_text
