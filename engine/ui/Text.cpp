/*
 * Measures a text and draws its cached raster. Measuring runs one shared layouter at the canvas
 * scale, converts the extents back to design units and keeps the last result per Text. Drawing
 * asks the context's raster cache for a texture and places it inside the node's local rectangle.
 */
#include "engine/ui/Text.h"

#include "engine/core/Node.h"
#include "engine/render/GpuTextures.h"
#include "engine/render/RenderContext.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"

#include <cmath>

namespace engine {
namespace {

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

TextLayouter& SharedLayouter() {
    static TextLayouter layouter;
    return layouter;
}

}  // namespace

const Text::Measured& Text::Measure() const {
    const Canvas* canvas = GetCanvas();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // 0 means no wrapping, so a wrapping text in a zero-width rectangle uses a width of 1 instead.
    const float wrapWidth = settings_.horizontalOverflow == HorizontalWrapMode::Wrap
                                ? std::max(RectLayout::Size(GetNode()).x, 1.0f)
                                : 0.0f;
    Measured& m = measured_;
    // Compared by value because MutableSettings lets callers edit fields without any notification.
    if (m.scale == scale && m.wrapWidth == wrapWidth && m.text == text_ && m.settings == settings_) return m;
    m.text = text_;
    m.settings = settings_;
    m.wrapWidth = wrapWidth;
    m.scale = scale;
    // A font size of 40 at scale 1.5 is measured at 60 pixels; tiny scales still give 1.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(settings_.fontSize * scale)));
    TextLayouter& layouter = SharedLayouter();
    const Vector2 unwrapped = layouter.Measure(text_, settings_, pixelSize, 0.0f, scale);
    const Vector2 wrapped = wrapWidth > 0.0f ? layouter.Measure(text_, settings_, pixelSize, wrapWidth * scale, scale)
                                             : unwrapped;
    m.width = unwrapped.x / scale;
    m.height = wrapped.y / scale;
    TextLayoutResult coverage;
    layouter.Layout(text_, settings_, {unwrapped.x + 1.0f, wrapped.y + 1.0f}, scale, coverage);
    m.covered = coverage.allCovered;
    return m;
}

float Text::PreferredWidth() const { return Measure().width; }
float Text::PreferredHeight() const { return Measure().height; }
bool Text::AllCharactersCovered() const { return Measure().covered; }

void Text::Render(RenderContext& context) {
    if (text_.empty()) return;
    const Color color = Multiply(GetColor(), Tint());
    // Skips the raster lookup when nothing would be visible.
    if (color.a * context.GroupAlpha() <= 0.0f) return;
    const Rect rect = context.LocalRect();
    const TextRasterCache::Entry& entry = context.Texts().Get(context.Sdl(), *this, {rect.width, rect.height},
                                                              context.CanvasScale(), context.Frame());
    if (!entry.texture) return;
    // y grows upwards: with yMax 50, offsetY 10 and height 20, the texture spans y 20 to 40.
    const float top = rect.yMax() - entry.offsetY;
    context.DrawSdlTexture(entry.texture, {rect.xMin() + entry.offsetX, top - entry.height, entry.width, entry.height},
                           color, entry.serial);
}

}  // namespace engine
