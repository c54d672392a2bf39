#pragma once
// Lays a UTF-8 text out in pixels (line breaks, wrapping, alignment, best fit, spacing) and rasterises it into
// one white coverage surface that the renderer tints. The layout works at the pixel size the text is drawn at,
// so what is measured is what is drawn.

#include "engine/core/Math.h"
#include "engine/render/Fonts.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace engine {

// Decodes UTF-8; every byte of an invalid sequence becomes U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<std::uint32_t>& out);
// The byte length of the last whole character of `text` (0 for an empty text). Used for backspace.
std::size_t LastUtf8CharLength(std::string_view text);
// The number of characters (code points, invalid bytes counting one each).
std::size_t Utf8Length(std::string_view text);

struct PlacedGlyph {
    const FontFace* face = nullptr;
    std::uint32_t codepoint = 0;
    float x = 0;  // the glyph's pen position, pixels from the block's left
    float baseline = 0;  // pixels from the block's top
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    int pixelSize = 0;           // the font size used, in pixels (after best fit)
    float blockWidth = 0;        // the laid-out lines' extent, pixels
    float blockHeight = 0;
    float offsetX = 0;           // the block's top-left relative to the rectangle's top-left, pixels
    float offsetY = 0;
    int lineCount = 0;
    bool allCovered = true;      // every character found a face that has it
};

class TextLayouter {
public:
    // Lays `text` out in a rectangle of `rectPixels` at `pixelsPerUnit` (the canvas scale). Reuses its buffers.
    void Layout(std::string_view text, const TextSettings& settings, Vector2 rectPixels, float pixelsPerUnit,
                TextLayoutResult& out);
    // The unwrapped width and the height when wrapped at `wrapWidth` pixels (no wrap when ≤ 0), at `pixelSize`.
    Vector2 Measure(std::string_view text, const TextSettings& settings, int pixelSize, float wrapWidth,
                    float pixelsPerUnit);

private:
    struct Line {
        std::size_t begin = 0, end = 0;  // indices into codepoints_
        float width = 0;
    };
    void BreakLines(const FontPair& fonts, float letterSpacing, float wrapWidth);
    float Advance(const FontPair& fonts, std::uint32_t codepoint) const;

    std::vector<std::uint32_t> codepoints_;
    std::vector<float> advances_;
    std::vector<Line> lines_;
};

// Renders the laid-out glyphs into a new white ARGB surface of the block's size (alpha = coverage); nullptr for
// an empty block. The caller frees it.
SDL_Surface* RasterizeText(const TextLayoutResult& layout);

}  // namespace engine
