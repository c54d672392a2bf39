#pragma once
// The renderer's copies of textures (and rasterised texts), made on first use. Copies not drawn for a while
// are dropped, so textures that went away free their GPU memory too. Freed before the SDL renderer.

#include "engine/core/Handle.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Text.h"

#include <SDL_rect.h>

#include <cstdint>
#include <string>
#include <optional>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture;

class GpuTextures {
public:
    GpuTextures() = default;
    ~GpuTextures();
    GpuTextures(const GpuTextures&) = delete;
    GpuTextures& operator=(const GpuTextures&) = delete;

    // The renderer's copy of `texture` (made now if needed); nullptr when SDL cannot make one (logged once).
    // `opaque`, when given, says whether every pixel of the picture has full alpha: such a copy is drawn
    // without blending (SDL_BLENDMODE_NONE) unless the caller fades or tints it.
    // `uniform`, when given, gets the colour every pixel has, or nothing when the pixels differ (a picture of
    // one colour looks the same stretched any way).
    SDL_Texture* Get(SDL_Renderer* renderer, const Texture& texture, std::uint64_t frame, bool* opaque = nullptr,
                     std::optional<SDL_Color>* uniform = nullptr);
    // The largest rectangle of the picture's pixels that all have full alpha (its pixels; empty when none, or
    // when no copy is made yet), found once when the copy is made: what is drawn under it unfaded is hidden.
    SDL_Rect OpaquePart(const Texture& texture) const;
    // Drops copies unused for `idleFrames` frames, and everything when the renderer changed.
    void Sweep(SDL_Renderer* renderer, std::uint64_t frame, std::uint64_t idleFrames);
    void Clear();
    std::size_t Count() const { return entries_.size(); }

    // The part `source` of `texture` (an uploaded copy showing `content`) scaled to `width` × `height` pixels by
    // the renderer itself, made on first use (by a copy into a texture of that size, unblended and unmodulated,
    // which is the scaling a copy of that part to that size does before it blends); nullptr when the renderer
    // cannot draw into a texture. Drawn one to one, a clip cuts it exactly, where SDL's software renderer
    // scales a clipped part of a picture on its own (its pixels shift against those of the whole copy).
    // `make` false: only one made already (nullptr when there is none yet).
    SDL_Texture* Scaled(SDL_Renderer* renderer, SDL_Texture* texture, std::uint64_t content, const SDL_Rect& source,
                        int width, int height, std::uint64_t frame, bool make = true);
    // Drops the scaled copies not drawn (or planned) in this frame or the one before: a picture that grows or
    // shrinks makes a copy a frame, none of which is needed again.
    void SweepScaled(std::uint64_t frame);

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
        bool opaque = false;
        std::optional<SDL_Color> uniform;  // the one colour of every pixel
        SDL_Rect opaquePart{0, 0, 0, 0};
    };
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_map<std::uint64_t, Entry> scaled_;  // by content, part and size
    bool errorLogged_ = false;
};

// One rasterised text per Text component, kept while what it shows stays the same.
class TextRasterCache {
public:
    struct Entry {
        std::string text;
        TextSettings settings;
        float rectWidth = 0, rectHeight = 0, scale = 0;
        SDL_Texture* texture = nullptr;
        // Where the texture goes, relative to the rectangle's top-left, in design units.
        float offsetX = 0, offsetY = 0, width = 0, height = 0;
        bool allCovered = true;
        std::uint64_t lastUsed = 0;
        std::uint64_t serial = 0;  // which rasterisation this is, unique for the cache
    };

    TextRasterCache() = default;
    ~TextRasterCache();
    TextRasterCache(const TextRasterCache&) = delete;
    TextRasterCache& operator=(const TextRasterCache&) = delete;

    // The entry of a text drawn in a rectangle of `rect` design units at `scale` pixels per unit, rasterised
    // again only when the text, its settings, the rectangle or the scale changed.
    const Entry& Get(SDL_Renderer* renderer, const Text& text, Vector2 rect, float scale, std::uint64_t frame);
    void Sweep(SDL_Renderer* renderer, std::uint64_t frame, std::uint64_t idleFrames);
    void Clear();
    std::size_t Count() const { return entries_.size(); }
    // How many times a text was rasterised (for tests and benchmarks).
    std::uint64_t RasterCount() const { return rasterCount_; }

private:
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<HandleId, Entry> entries_;
    std::uint64_t rasterCount_ = 0;
    TextLayouter layouter_;
    TextLayoutResult layout_;
};

}  // namespace engine
