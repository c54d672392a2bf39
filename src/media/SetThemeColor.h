#pragma once
// Colours a graphic from a theme: one of its single colours, or an entry of its label or sprite colour lists.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

struct ThemePreset {
    engine::Color textColor = engine::Color::White();
    engine::Color backgroundColor = engine::Color::White();
    engine::Color fieldColor = engine::Color::White();
    engine::Color emptyColor = engine::Color::White();
    std::vector<engine::Color> labelColors;
    std::vector<engine::Color> spriteColors;
};

class SetThemeColor : public engine::Component {
public:
    enum class ColorType : int {
        Text = 0,
        Background = 1,
        Field = 2,
        Label = 3,
        Sprite = 4,
        Empty = 5,
    };

    ColorType colorType = ColorType::Text;
    int index = 0;  // into the label or sprite colours, clamped to the list

    // Sets the graphic on this object to the theme's colour; false (error logged, colour kept) for a type outside
    // the table or an empty list.
    bool UpdateColor(const ThemePreset& theme);
};
