#pragma once
// Colours as the art sources write them ("#RRGGBB" or "#RRGGBBAA") and the few blends the templates ask for.

#include <string>
#include <string_view>

namespace art {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;  // 0..1
};

// Parses "#RRGGBB" or "#RRGGBBAA"; throws std::runtime_error on anything else.
Colour ParseColour(std::string_view text);
// "#RRGGBB", or "#RRGGBBAA" when the colour is not opaque.
std::string FormatColour(const Colour& c);
// Straight linear blend: t = 0 gives a, t = 1 gives b.
Colour Mix(const Colour& a, const Colour& b, double t);

}  // namespace art
