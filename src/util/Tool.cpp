/*
 * Turns a colour text into an engine colour. A text without a leading "#" is looked up in a fixed
 * name table; otherwise its digits are checked, widened to bytes and combined. HexcolorTofloat
 * wraps the same parse and supplies a fallback for unreadable text.
 */
#include "util/Tool.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace {

struct NamedColor {
    std::string_view name;
    std::uint8_t r, g, b;
};

constexpr std::array<NamedColor, 23> kNamedColors{{
    {"red", 255, 0, 0},        {"cyan", 0, 255, 255},      {"blue", 0, 0, 255},       {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128}, {"yellow", 255, 255, 0},   {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},  {"white", 255, 255, 255},   {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"gray", 128, 128, 128},   {"black", 0, 0, 0},         {"orange", 255, 165, 0},   {"brown", 165, 42, 42},
    {"maroon", 128, 0, 0},     {"green", 0, 128, 0},       {"olive", 128, 128, 0},    {"navy", 0, 0, 128},
    {"teal", 0, 128, 128},     {"aqua", 0, 255, 255},      {"magenta", 255, 0, 255},
}};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Compares without regard to case. The casts matter because std::tolower is undefined for a
// negative char, which a non-ASCII byte can be.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

bool tool::TryParseHtmlColor(std::string_view text, engine::Color& color) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        for (const NamedColor& named : kNamedColors) {
            if (SameLetters(text, named.name)) {
                color = engine::Color::FromBytes(named.r, named.g, named.b);
                return true;
            }
        }
        return false;
    }
    std::string_view digits = text.substr(1);
    std::size_t count = digits.size();
    // Bounds the count before the loop below writes into the eight-element array.
    if (count != 3 && count != 4 && count != 6 && count != 8) return false;
    int values[8] = {};
    for (std::size_t i = 0; i < count; ++i)
        if ((values[i] = HexValue(digits[i])) < 0) return false;
    // Alpha starts at 255, so a text with only three channels comes out opaque.
    std::uint8_t channels[4] = {255, 255, 255, 255};
    bool shortForm = count <= 4;
    // "#80ff0040" has 8 digits and so 4 channels: 8 * 16 + 0 = 128, then 255, 0 and 64.
    std::size_t channelCount = shortForm ? count : count / 2;
    for (std::size_t c = 0; c < channelCount; ++c) {
        // "#f80" is "#ff8800": a short digit stands for itself twice.
        int value = shortForm ? values[c] * 17 : values[2 * c] * 16 + values[2 * c + 1];
        channels[c] = static_cast<std::uint8_t>(value);
    }
    // The caller's colour is written only here, after every digit has passed, so a bad digit late
    // in the text cannot leave it half changed.
    color = engine::Color::FromBytes(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

engine::Color tool::HexcolorTofloat(std::string_view hexStr) {
    // White is set first because a failed parse leaves the colour untouched; the result can then
    // be ignored.
    engine::Color color = engine::Color::White();
    TryParseHtmlColor(hexStr, color);
    return color;
}
