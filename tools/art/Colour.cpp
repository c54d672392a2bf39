/*
 * Converts between hex colour text and channels held as fractions from 0 to 1, and blends two
 * colours. Parsing divides each byte by 255 and formatting multiplies and rounds back, so a parsed
 * colour is written out with the same byte values.
 */
#include "Colour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace art {

namespace {

// Returns -1 for a character that is not a hex digit, which ParseColour turns into an exception.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamping first keeps the result within two hex digits; 0.5 gives 127.5, which rounds to 128.
int Byte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

Colour ParseColour(std::string_view text) {
    // The length is tested first, so text[0] is not read from an empty string.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        throw std::runtime_error("not a colour: '" + std::string(text) + "' (want #RRGGBB or #RRGGBBAA)");
    }
    // Alpha starts at 1, so the six-digit form comes out opaque.
    double channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 1, k = 0; i + 1 < text.size(); i += 2, ++k) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) throw std::runtime_error("not a colour: '" + std::string(text) + "'");
        channels[k] = (hi * 16 + lo) / 255.0;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

std::string FormatColour(const Colour& c) {
    char buffer[16];
    // Compares the rounded byte, so an alpha of 0.999 also counts as opaque and is left out.
    if (Byte(c.a) == 255) {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b));
    } else {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    }
    return buffer;
}

Colour Mix(const Colour& a, const Colour& b, double t) {
    // t is not clamped; values outside 0 to 1 extrapolate past a or b.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace art
