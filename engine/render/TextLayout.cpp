/*
 * Breaks text into lines, places its glyphs and paints them into a white surface whose alpha is
 * their coverage. Layout picks a pixel size, decodes the UTF-8 text into code points, breaks these
 * into lines and gives the visible characters a pen position and a baseline inside the text block.
 * RasterizeText then blits those glyphs from a cache shared by the whole process. Measure runs the
 * same decoding and breaking to get a size without placing anything. Both overwrite the layouter's
 * codepoints_, advances_ and lines_, so these hold the latest text alone.
 */
#include "engine/render/TextLayout.h"

#include <string_view>

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace engine {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// Characters of scripts written without spaces between words, and their full-width forms:
// BreakLines may break a line on either side of one.
bool IsCjk(std::uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// U+3000, the ideographic space, also lies in the first range of IsCjk, so BreakLines must ask
// about spaces first.
bool IsSpace(std::uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Punctuation that never starts a line (a comma, a full stop, a closing bracket) and never ends one (an opening
// bracket): a break between it and its neighbour moves to the character before.
bool NoLineStart(std::uint32_t c) {
    return std::u32string_view(U"，。、；：？！）」』》〉】〕…・,.;:?!)%").find(static_cast<char32_t>(c)) !=
           std::u32string_view::npos;
}
bool NoLineEnd(std::uint32_t c) {
    return std::u32string_view(U"（「『《〈【〔(").find(static_cast<char32_t>(c)) != std::u32string_view::npos;
}
bool IsInvisible(std::uint32_t c) { return c == '\r' || c == '\n' || IsSpace(c); }

int TtfStyle(FontStyle style) {
    switch (style) {
        case FontStyle::Bold: return TTF_STYLE_BOLD;
        case FontStyle::Italic: return TTF_STYLE_ITALIC;
        case FontStyle::BoldAndItalic: return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
        case FontStyle::Normal:
        default: return TTF_STYLE_NORMAL;
    }
}

struct LineMetrics {
    float ascent = 0;
    float height = 0;
};

// Takes the highest ascent and the lowest descent of both faces, so a line's height does not
// depend on which face its characters come from. Descents are negative: ascents of 20 and 22 with
// descents of -5 and -4 give an ascent of 22 and a height of 27.
LineMetrics MetricsOf(const FontPair& fonts, int pixelSize) {
    float ascent = 0, descent = 0;
    for (const FontFace* face : {fonts.primary, fonts.fallback}) {
        if (!face) continue;
        ascent = std::max(ascent, static_cast<float>(face->ascent));
        descent = std::min(descent, static_cast<float>(face->descent));
    }
    if (ascent <= 0) ascent = static_cast<float>(pixelSize);  // no face: keep the maths sane
    return {ascent, ascent - descent};
}

// Rendered glyphs as coverage (one byte a pixel), kept for the process up to a bound: changing score texts then
// only blit, and a long run's many sizes and characters do not pile up.
struct GlyphCoverage {
    int width = 0, height = 0;
    std::vector<Uint8> alpha;
};

// Keyed by the face's address, so an address must go on meaning the same face at the same size for
// as long as the process draws with it.
struct GlyphCache {
    static constexpr std::size_t kMaxBytes = 1u << 20;
    std::map<std::pair<const FontFace*, std::uint32_t>, GlyphCoverage> glyphs;
    std::size_t bytes = 0;
    // Null when the face has nothing to draw for `codepoint`. Valid until the next call.
    const GlyphCoverage* Get(const FontFace* face, std::uint32_t codepoint) {
        const auto key = std::make_pair(face, codepoint);
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second.width > 0 ? &it->second : nullptr;
        // Stays empty when rendering fails, and is stored all the same: later calls find a width
        // of 0 and return null without trying again.
        GlyphCoverage coverage;
        SDL_Surface* surface = TTF_RenderGlyph32_Blended(face->Sized(), codepoint, SDL_Color{255, 255, 255, 255});
        if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(surface);
            surface = converted;
        }
        if (surface && SDL_LockSurface(surface) == 0) {
            coverage.width = surface->w;
            coverage.height = surface->h;
            coverage.alpha.resize(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
            for (int y = 0; y < surface->h; ++y) {
                const auto* row =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
                // The glyph was rendered in white, so the alpha in the top byte is all that needs
                // keeping.
                for (int x = 0; x < surface->w; ++x)
                    coverage.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->w) +
                                   static_cast<std::size_t>(x)] = static_cast<Uint8>(row[x] >> 24);
            }
            SDL_UnlockSurface(surface);
        }
        if (surface) SDL_FreeSurface(surface);
        // Empties the whole cache rather than single entries, which is why a pointer from an
        // earlier call may end here. With 1,048,000 bytes held, a glyph of 1,000 would pass the
        // bound of 1,048,576, so the cache restarts with that glyph alone.
        if (bytes + coverage.alpha.size() > kMaxBytes) {
            glyphs.clear();
            bytes = 0;
        }
        bytes += coverage.alpha.size();
        // A map does not move its entries when others are added, so the returned pointer stays
        // good until the cache is emptied.
        auto& stored = glyphs.emplace(key, std::move(coverage)).first->second;
        return stored.width > 0 ? &stored : nullptr;
    }
};

// The cache has no lock, so text must not be rasterised on two threads at once.
GlyphCache& Glyphs() {
    static GlyphCache cache;
    return cache;
}

// Coverage is combined by the larger alpha: overlapping glyphs never darken each other's edges.
void BlitCoverage(const GlyphCoverage& glyph, SDL_Surface* target, int left, int top) {
    // The part of the glyph inside the target, found once, not tested pixel by pixel (each number of a count-up
    // is a text rasterised anew).
    const int x0 = std::max(0, -left), x1 = std::min(glyph.width, target->w - left);
    // A glyph 10 rows high with its top at -3 starts at its row 3. One wholly outside gets a start
    // at or past its end, and the loops do not run.
    const int y0 = std::max(0, -top), y1 = std::min(glyph.height, target->h - top);
    for (int y = y0; y < y1; ++y) {
        const Uint8* src = glyph.alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(glyph.width);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + (top + y) * target->pitch);
        for (int x = x0; x < x1; ++x) {
            const Uint32 alpha = src[x];
            Uint32& pixel = dst[left + x];
            // Colour stays white whatever the coverage; alpha alone carries the shape.
            if (alpha > (pixel >> 24)) pixel = (alpha << 24) | 0x00FFFFFFu;
        }
    }
}

}  // namespace

// Replaces the contents of `out` with the code points of `text`. A byte that starts no valid
// sequence gives one U+FFFD and decoding resumes at the very next byte, so damage does not swallow
// the characters after it: A, 0xFF, B gives three entries.
void DecodeUtf8(std::string_view text, std::vector<std::uint32_t>& out) {
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int length = 0;
        std::uint32_t cp = 0;
        // The lead byte's top bits give the sequence length and its low bits start the value. A
        // stray continuation byte, or one from 0xF8 up, matches none of these and leaves the
        // length 0, which counts as invalid.
        if (c < 0x80) { length = 1; cp = c; }
        else if ((c & 0xE0) == 0xC0) { length = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { length = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { length = 4; cp = c & 0x07; }
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= n;
        // Each continuation byte adds six bits: E4 B8 AD starts as 0x4, becomes 0x138, then
        // 0x4E2D. The length test above has made sure these bytes exist.
        for (int k = 1; valid && k < length; ++k) {
            if ((s[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80) valid = false;
            else cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (valid && ((length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) ||
                      (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            valid = false;
        if (!valid) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
}

// Gives how many bytes the last character takes, so that it can be removed whole; 0 for an empty
// text.
std::size_t LastUtf8CharLength(std::string_view text) {
    if (text.empty()) return 0;
    // Step back over continuation bytes (at most three) to the lead byte, then check it claims them all.
    std::size_t start = text.size() - 1;
    int continuation = 0;
    while (start > 0 && continuation < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
        ++continuation;
    }
    const auto lead = static_cast<unsigned char>(text[start]);
    std::size_t expected = 1;
    if ((lead & 0xE0) == 0xC0) expected = 2;
    else if ((lead & 0xF0) == 0xE0) expected = 3;
    else if ((lead & 0xF8) == 0xF0) expected = 4;
    // For a text ending in E4 B8 AD the search stops at E4, which claims three bytes, and three
    // are there. A lone C3 at the end claims two, so 1 is returned.
    const std::size_t length = text.size() - start;
    return length == expected ? length : 1;  // a broken sequence goes one byte at a time
}

// Counts code points, not bytes or what a reader sees as one character; a byte that cannot be
// decoded counts as one.
std::size_t Utf8Length(std::string_view text) {
    std::vector<std::uint32_t> codepoints;
    DecodeUtf8(text, codepoints);
    return codepoints.size();
}

// How far the pen moves for one character in pixels, without letter spacing. A tab is as wide as
// one space, and a character with no face or no metrics takes no room.
float TextLayouter::Advance(const FontPair& fonts, std::uint32_t codepoint) const {
    if (codepoint == '\r' || codepoint == '\n') return 0.0f;
    const std::uint32_t shown = codepoint == '\t' ? ' ' : codepoint;
    const FontFace* face = fonts.FaceFor(shown);
    if (!face) return 0.0f;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(face->Sized(), shown, &minX, &maxX, &minY, &maxY, &advance) != 0) return 0.0f;
    return static_cast<float>(advance);
}

// Fills lines_ with ranges of codepoints_ (end not included) and their widths, taking as many
// characters as fit on each line. codepoints_ must be decoded beforehand; advances_ is filled here
// and Layout reads it afterwards. Even an empty text gives one line, and a wrapWidth of 0 breaks
// at line feeds alone.
void TextLayouter::BreakLines(const FontPair& fonts, float letterSpacing, float wrapWidth) {
    const std::size_t n = codepoints_.size();
    advances_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = codepoints_[i];
        advances_[i] = c == '\n' || c == '\r' ? 0.0f : Advance(fonts, c) + letterSpacing;
    }
    lines_.clear();
    const bool wrap = wrapWidth > 0.0f;
    // Keeps rounding in the summed advances from wrapping a text that fits exactly.
    constexpr float kSlack = 0.01f;
    std::size_t i = 0;
    for (;;) {
        const std::size_t lineStart = i;
        float width = 0.0f;
        std::size_t breakAt = lineStart;  // lineStart: no break opportunity yet
        float widthAtBreak = 0.0f;
        std::size_t j = i;
        bool wrapped = false;
        while (j < n && codepoints_[j] != '\n') {
            const std::uint32_t c = codepoints_[j];
            const float a = advances_[j];
            // A line takes at least one character however narrow the width, so the loop always
            // moves on. Spaces do not trigger a wrap: they hang past the edge.
            if (wrap && j > lineStart && !IsSpace(c) && width + a > wrapWidth + kSlack) {
                // Cuts at the last break opportunity, or before this character when a single word
                // fills the line. With advances of 10 and a width of 45, "ab cdef" overflows at d
                // (40 + 10), so the line ends after the space with a width of 20 and the next
                // starts at c.
                if (breakAt > lineStart) lines_.push_back({lineStart, breakAt, widthAtBreak});
                else lines_.push_back({lineStart, j, width});
                i = breakAt > lineStart ? breakAt : j;
                while (i < n && IsSpace(codepoints_[i])) ++i;  // a wrapped line does not start with spaces
                wrapped = true;
                break;
            }
            width += a;
            if (IsSpace(c)) {
                // The space belongs to the line it ends, but its own advance is left out of the
                // width.
                breakAt = j + 1;
                widthAtBreak = width - a;
            } else if ((IsCjk(c) || (j + 1 < n && IsCjk(codepoints_[j + 1]))) && !NoLineEnd(c) &&
                       !(j + 1 < n && NoLineStart(codepoints_[j + 1]))) {
                // A break is allowed after this character when it or the next one is CJK, unless
                // this one is an opening bracket or the next is closing punctuation. The earlier
                // opportunity then stands, so the neighbour moves down along with it.
                breakAt = j + 1;
                widthAtBreak = width;
            }
            ++j;
        }
        if (wrapped) continue;
        // Trailing spaces do not widen a line.
        std::size_t end = j;
        // Narrows the width alone: the stored range still runs to j, spaces included.
        float shown = width;
        while (end > lineStart && IsSpace(codepoints_[end - 1])) shown -= advances_[--end];
        lines_.push_back({lineStart, j, std::max(shown, 0.0f)});
        // When the line feed is the last character, j is still below n here, so one more round
        // runs with i equal to n and adds the empty line.
        if (j >= n) break;
        i = j + 1;  // past the line feed; a text ending in one gets an empty last line
    }
}

// Size of the text in pixels at one pixel size, not rounded. It leaves its own lines in lines_, so
// Layout must break the text again after its trial sizes.
Vector2 TextLayouter::Measure(std::string_view text, const TextSettings& settings, int pixelSize, float wrapWidth,
                              float pixelsPerUnit) {
    const FontPair fonts = Fonts::Get(settings.font, pixelSize, TtfStyle(settings.fontStyle));
    DecodeUtf8(text, codepoints_);
    BreakLines(fonts, settings.letterSpacing * pixelsPerUnit, wrapWidth);
    const LineMetrics metrics = MetricsOf(fonts, pixelSize);
    float width = 0.0f;
    for (const Line& line : lines_) width = std::max(width, line.width);
    const auto count = static_cast<float>(lines_.size());
    // Line spacing applies between lines and not below the last: three lines of height 20 at a
    // spacing of 1.5 take 2 * 30 + 20 = 80.
    const float height = count > 0 ? (count - 1) * metrics.height * settings.lineSpacing + metrics.height : 0.0f;
    return {width, height};
}

// Glyph positions are relative to the top-left of the text block, and offsetX and offsetY place
// that block in `rect`, which is in pixels like them. `out` is reused: its glyphs are cleared
// first.
void TextLayouter::Layout(std::string_view text, const TextSettings& settings, Vector2 rect, float ppu,
                          TextLayoutResult& out) {
    out.glyphs.clear();
    out.allCovered = true;
    // Written as a negation so that NaN is replaced too, not just zero and negative values.
    if (!(ppu > 0.0f)) ppu = 1.0f;
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    // BreakLines takes 0 as no wrapping, so a rectangle without width is raised to 1 pixel to keep
    // wrapping on.
    const float wrapWidth = wrap ? std::max(rect.x, 1.0f) : 0.0f;

    int size = std::max(settings.fontSize, 1);
    if (settings.bestFit) {
        // The largest size in range whose text fits the rectangle (the smallest when none does).
        int low = std::max(1, std::min(settings.bestFitMinSize, settings.bestFitMaxSize));
        // With a minimum above the maximum both ends become the maximum: 30 and 20 leave the
        // single size 20.
        int high = std::max(low, settings.bestFitMaxSize);
        const auto fits = [&](int candidate) {
            const int px = std::max(1, static_cast<int>(std::lround(candidate * ppu)));
            const Vector2 extent = Measure(text, settings, px, wrapWidth, ppu);
            // Half a pixel of overshoot is accepted. When wrapping, the width is not tested, since
            // the lines were already broken to it.
            return extent.y <= rect.y + 0.5f && (wrap || extent.x <= rect.x + 0.5f);
        };
        // Starting from the smallest size makes it the answer when no size fits. The search halves
        // the range and takes it that sizes below a fitting one fit as well: from 10 to 40 it
        // tries 25, then 33 if that fits or 17 if not.
        size = low;
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (fits(mid)) {
                size = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
    }
    // Settings are in design units and fonts in pixels: size 14 at 1.5 pixels per unit is 21.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(size * ppu)));
    out.pixelSize = pixelSize;
    const FontPair fonts = Fonts::Get(settings.font, pixelSize, TtfStyle(settings.fontStyle));
    // Must run even after best fit, because the last size tried there need not be the one chosen.
    DecodeUtf8(text, codepoints_);
    BreakLines(fonts, settings.letterSpacing * ppu, wrapWidth);
    const LineMetrics metrics = MetricsOf(fonts, pixelSize);
    const float step = metrics.height * std::max(settings.lineSpacing, 0.0f);

    std::size_t shownLines = lines_.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        // Counts whole lines whose bottom edge is inside the rectangle. With a step and height of
        // 20 and room for 50, two lines end at 40 and a third would end at 60, so two are shown. A
        // rectangle lower than one line shows none.
        shownLines = 0;
        while (shownLines < lines_.size() &&
               static_cast<float>(shownLines) * step + metrics.height <= rect.y + 0.5f)
            ++shownLines;
    }
    out.lineCount = static_cast<int>(shownLines);
    float blockWidth = 0.0f;
    for (std::size_t l = 0; l < shownLines; ++l) blockWidth = std::max(blockWidth, lines_[l].width);
    const float blockHeight =
        shownLines > 0 ? static_cast<float>(shownLines - 1) * step + metrics.height : 0.0f;
    // Rounded up so that the surface RasterizeText makes from these whole numbers covers a
    // fractional last pixel.
    out.blockWidth = std::ceil(blockWidth);
    out.blockHeight = std::ceil(blockHeight);

    // The alignment is read as a cell of a 3 by 3 grid counted row by row: value 5 is column 2 and
    // row 1, so the far end across and the centre down.
    const int column = static_cast<int>(settings.alignment) % 3;
    const int row = static_cast<int>(settings.alignment) / 3;
    // Centring rounds to a whole pixel: 50 in a room of 101 starts at 26, not 25.5. A block larger
    // than the room gets a negative offset when centred or set at the far end, and sticks out
    // there.
    const auto place = [](int where, float room, float extent) {
        return where == 0 ? 0.0f : where == 1 ? std::round((room - extent) / 2) : room - extent;
    };
    out.offsetX = place(column, rect.x, out.blockWidth);
    out.offsetY = place(row, rect.y, out.blockHeight);

    for (std::size_t l = 0; l < shownLines; ++l) {
        const Line& line = lines_[l];
        // Each line is aligned within the block, not the rectangle, since the block as a whole is
        // placed by the offsets.
        float pen = place(column, out.blockWidth, line.width);
        const float baseline = static_cast<float>(l) * step + metrics.ascent;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            const std::uint32_t c = codepoints_[k];
            if (!IsInvisible(c)) {
                const FontFace* face = fonts.FaceFor(c);
                // A face may be returned that does not cover the character. The glyph is still
                // placed, and the result is marked as not fully covered.
                if (!face || !face->Covers(c)) out.allCovered = false;
                if (face) out.glyphs.push_back({face, c, pen, baseline});
            }
            // Spaces move the pen as well, though they place no glyph.
            pen += advances_[k];
        }
    }
    // Characters cut off by truncation still count for coverage.
    for (std::size_t l = shownLines; l < lines_.size(); ++l)
        for (std::size_t k = lines_[l].begin; k < lines_[l].end; ++k) {
            const std::uint32_t c = codepoints_[k];
            if (IsInvisible(c)) continue;
            const FontFace* face = fonts.FaceFor(c);
            if (!face || !face->Covers(c)) out.allCovered = false;
        }
}

// Paints a finished layout into a new surface the caller must free. Null means there is nothing to
// paint or the surface could not be made or locked.
SDL_Surface* RasterizeText(const TextLayoutResult& layout) {
    const int width = static_cast<int>(layout.blockWidth);
    const int height = static_cast<int>(layout.blockHeight);
    if (width <= 0 || height <= 0 || layout.glyphs.empty()) return nullptr;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) {
        Log::Error(std::string("cannot make a text surface: ") + SDL_GetError());
        return nullptr;
    }
    // Transparent white rather than transparent black, so that scaling the picture with filtering
    // does not blend dark colour into the glyph edges.
    SDL_FillRect(target, nullptr, 0x00FFFFFFu);
    if (SDL_LockSurface(target) != 0) {
        SDL_FreeSurface(target);
        return nullptr;
    }
    for (const PlacedGlyph& glyph : layout.glyphs) {
        const GlyphCoverage* rendered = Glyphs().Get(glyph.face, glyph.codepoint);
        if (!rendered) continue;
        // A rendered glyph is one line high with its baseline at the face's ascent.
        const int left = static_cast<int>(std::lround(glyph.x));
        // Lines up glyphs of different faces: on a baseline of 22, a face with an ascent of 20
        // starts at row 2 and one with an ascent of 22 at row 0.
        const int top = static_cast<int>(std::lround(glyph.baseline)) - glyph.face->ascent;
        BlitCoverage(*rendered, target, left, top);
    }
    SDL_UnlockSurface(target);
    return target;
}

}  // namespace engine
