/*
 * Picks one colour out of a theme by `colorType` and puts it on the object's graphic. The pointer
 * to the colour leads into the caller's theme and is used only during the call.
 */
#include "media/SetThemeColor.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <string>

bool SetThemeColor::UpdateColor(const ThemePreset& theme) {
    auto entry = [this](const std::vector<engine::Color>& list) -> const engine::Color* {
        // Must come before the clamp, whose upper bound would be -1 for an empty list.
        if (list.empty()) return nullptr;
        // With three colours, index 7 gives entry 2 and index -1 gives entry 0.
        return &list[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
    };
    const engine::Color* color = nullptr;
    switch (colorType) {
        case ColorType::Text: color = &theme.textColor; break;
        case ColorType::Background: color = &theme.backgroundColor; break;
        case ColorType::Field: color = &theme.fieldColor; break;
        case ColorType::Label: color = entry(theme.labelColors); break;
        case ColorType::Sprite: color = entry(theme.spriteColors); break;
        case ColorType::Empty: color = &theme.emptyColor; break;
    }
    if (!color) {
        engine::Log::Error("SetThemeColor: colour type out of range: " + std::to_string(static_cast<int>(colorType)));
        return false;
    }
    // An object without a graphic still counts as success.
    if (auto* graphic = GetComponent<engine::Graphic>()) graphic->SetColor(*color);
    return true;
}
