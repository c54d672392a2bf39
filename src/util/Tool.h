#pragma once
// Colour texts from data and templates.

#include "engine/core/Math.h"

#include <string_view>

class tool {
public:
    // "#RGB", "#RRGGBB", "#RGBA", "#RRGGBBAA" (hex digits in either case) or a basic colour name
    // ("red", "grey", "orange", ...); anything else is opaque white.
    static engine::Color HexcolorTofloat(std::string_view hexStr);
    // The same parse, answering false (and leaving `color` alone) for a text it cannot read.
    static bool TryParseHtmlColor(std::string_view text, engine::Color& color);
};
