#pragma once
// What the band behind the screen cut-out (notch) shows while a view is on top: an image and a colour.

#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace UI {

// An aggregate: CutoutConfig{} is the default a registry entry gets (no image, normalColor);
// CutoutConfig{"title-shop", color} names both.
class CutoutConfig {
public:
    static constexpr engine::Color normalColor = engine::Color::FromBytes(0xF6, 0xF6, 0xF6, 0xFF);
    static constexpr engine::Color grayClolor = engine::Color::FromBytes(0x47, 0x4B, 0x4F, 0xFF);

    static const CutoutConfig BLACK_CUTOUTCONFIG;  // ("", grayClolor)
    static const CutoutConfig SHOP_CUTOUTCONFIG;   // ("title-shop", normalColor)

    // The name of one of the game's pictures, always a literal: held as a string_view so that the
    // configurations, and the registry entries carrying one, are constants.
    std::string_view imgCutout;                 // image for the band; empty = no image
    engine::Color colorForCutout = normalColor;  // colour of the band

    // Sets the colour and returns this same object.
    CutoutConfig& SetColor(engine::Color color) {
        colorForCutout = color;
        return *this;
    }

    // "imgCutout:{image},colorForCutout:RGBA(r, g, b, a)", components with three decimals.
    std::string ToString() const;

    friend bool operator==(const CutoutConfig&, const CutoutConfig&) = default;
};

inline constinit const CutoutConfig CutoutConfig::BLACK_CUTOUTCONFIG{"", CutoutConfig::grayClolor};
inline constinit const CutoutConfig CutoutConfig::SHOP_CUTOUTCONFIG{"title-shop", CutoutConfig::normalColor};

}  // namespace UI
