#pragma once
// A UTF-8 text on a canvas. The font is found by name through fontconfig ("" is the default sans face);
// characters the font lacks are drawn with the CJK fallback face. Drawn laid out in the node's rectangle:
// nine-way alignment, wrapping at the rectangle's width (or overflowing it), lines cut at its bottom (or
// overflowing), optional best fit between two sizes, line and letter spacing. No rich text: markup is shown as
// typed. The rasterised text is cached by the renderer and redrawn only when what it shows changes; colour
// changes never re-rasterise.

#include "engine/ui/Graphic.h"

#include <string>
#include <string_view>

namespace engine {

enum class TextAnchor : int {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class HorizontalWrapMode : int { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int { Truncate = 0, Overflow = 1 };
enum class FontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct TextSettings {
    std::string font;            // fontconfig family or a font file path; "" = the default face
    int fontSize = 40;           // design units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool bestFit = false;        // shrink (down to bestFitMinSize) or grow (up to bestFitMaxSize) to fit
    int bestFitMinSize = 10;
    int bestFitMaxSize = 40;
    float lineSpacing = 1.0f;    // multiple of the font's line height
    float letterSpacing = 0.0f;  // design units added after every character

    friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

class Text : public Graphic {
public:
    Text() = default;
    explicit Text(std::string text) : text_(std::move(text)) {}

    const std::string& GetText() const { return text_; }
    // Invalid UTF-8 is shown with U+FFFD for each bad byte.
    void SetText(std::string text) { text_ = std::move(text); }

    const TextSettings& Settings() const { return settings_; }
    TextSettings& MutableSettings() { return settings_; }
    void SetSettings(TextSettings settings) { settings_ = std::move(settings); }

    const std::string& Font() const { return settings_.font; }
    void SetFont(std::string font) { settings_.font = std::move(font); }
    int FontSize() const { return settings_.fontSize; }
    void SetFontSize(int size) { settings_.fontSize = size; }
    FontStyle GetFontStyle() const { return settings_.fontStyle; }
    void SetFontStyle(FontStyle style) { settings_.fontStyle = style; }
    TextAnchor Alignment() const { return settings_.alignment; }
    void SetAlignment(TextAnchor alignment) { settings_.alignment = alignment; }
    HorizontalWrapMode HorizontalOverflow() const { return settings_.horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { settings_.horizontalOverflow = mode; }
    VerticalWrapMode VerticalOverflow() const { return settings_.verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode) { settings_.verticalOverflow = mode; }
    bool BestFit() const { return settings_.bestFit; }
    void SetBestFit(bool bestFit) { settings_.bestFit = bestFit; }
    float LineSpacing() const { return settings_.lineSpacing; }
    void SetLineSpacing(float spacing) { settings_.lineSpacing = spacing; }
    float LetterSpacing() const { return settings_.letterSpacing; }
    void SetLetterSpacing(float spacing) { settings_.letterSpacing = spacing; }

    // Extent of the text at its font size without wrapping (width) / wrapped at the rectangle's width
    // (height), in design units.
    float PreferredWidth() const override;
    float PreferredHeight() const override;
    // True when every character of the text can be drawn by the font or the CJK fallback.
    bool AllCharactersCovered() const;

    void Render(RenderContext& context) override;

private:
    struct Measured {
        std::string text;
        TextSettings settings;
        float wrapWidth = -1.0f;
        float scale = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        bool covered = true;
    };
    // Measures with the current text, settings and rectangle, reusing the last result when nothing changed.
    const Measured& Measure() const;

    std::string text_;
    TextSettings settings_;
    mutable Measured measured_;
};

}  // namespace engine
