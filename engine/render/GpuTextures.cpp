/*
 * Keeps renderer-side copies of pictures, of scaled cuts of them and of rasterised texts, so that
 * they needn't be made anew each frame. Each lookup that hits stamps its entry with the frame
 * number, and the sweeps destroy entries left unstamped for too long. Textures belong to the
 * renderer that made them, so a Get or Sweep with a different one empties the cache first. Callers
 * borrow what they get: it lasts until the entry is swept, cleared or, for a text, rasterised
 * again.
 */
#include "engine/render/GpuTextures.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace engine {

namespace {

// Both caches keep entries with an uploaded `texture` and the frame it was `lastUsed` in.
template <class Entries>
void DestroyAll(Entries& entries) {
    // An entry may hold no texture, since failed uploads are kept as well.
    for (auto& [id, entry] : entries)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    entries.clear();
}

template <class Entries>
void DropIdle(Entries& entries, std::uint64_t frame, std::uint64_t idleFrames) {
    for (auto it = entries.begin(); it != entries.end();) {
        // The numbers are unsigned, so `frame` must not lie before lastUsed: the difference would
        // wrap to a huge value and drop the entry.
        if (frame - it->second.lastUsed > idleFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            // erase() returns the next entry; stepping on from the erased one would be invalid.
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

// True when no pixel of the ARGB8888 surface has alpha below 255.
bool AllOpaque(const SDL_Surface* surface) {
    // Another format counts as not opaque, which leaves the picture blended: slower, but drawn
    // right.
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    const auto* row = static_cast<const Uint8*>(surface->pixels);
    // The pitch counts bytes and may exceed the width of the pixels, so rows are stepped as bytes.
    for (int y = 0; y < surface->h; ++y, row += surface->pitch) {
        const auto* pixel = reinterpret_cast<const Uint32*>(row);
        // ANDs a whole row together: one pixel with alpha 0xFE clears a bit in the top byte, so a
        // single test per row is enough.
        Uint32 all = 0xFF000000u;
        for (int x = 0; x < surface->w; ++x) all &= pixel[x];
        if ((all & 0xFF000000u) != 0xFF000000u) return false;
    }
    return true;
}

// The largest rectangle of pixels with full alpha of the ARGB8888 surface (empty when none): for each row, the
// run of opaque pixels above each column, and the largest rectangle under that skyline (one pass with a stack).
SDL_Rect LargestOpaqueRect(const SDL_Surface* surface, bool allOpaque) {
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || surface->w <= 0 || surface->h <= 0)
        return {0, 0, 0, 0};
    if (allOpaque) return {0, 0, surface->w, surface->h};
    const int w = surface->w;
    std::vector<int> heights(static_cast<std::size_t>(w) + 1, 0);  // the last stays 0: it empties the stack
    std::vector<int> stack;
    stack.reserve(static_cast<std::size_t>(w) + 1);
    SDL_Rect best{0, 0, 0, 0};
    long bestArea = 0;
    const auto* row = static_cast<const Uint8*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y, row += surface->pitch) {
        const auto* pixel = reinterpret_cast<const Uint32*>(row);
        for (int x = 0; x < w; ++x) {
            int& h = heights[static_cast<std::size_t>(x)];
            // The run grows by one for each opaque pixel and falls to 0 at the first that isn't.
            h = (pixel[x] >> 24) == 0xFFu ? h + 1 : 0;
        }
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            const int h = heights[static_cast<std::size_t>(x)];
            // The stack holds columns of rising height. A column is popped when one no taller
            // arrives, as its rectangle can reach no further right. With heights 2, 3, 1: at x = 2
            // the 3 is popped with area 3 * 1, then the 2 with area 2 * 2 = 4; at the closing 0
            // the 1 is popped with area 1 * 3. The best is 4.
            while (!stack.empty() && heights[static_cast<std::size_t>(stack.back())] >= h) {
                const int top = heights[static_cast<std::size_t>(stack.back())];
                stack.pop_back();
                // The rectangle reaches left to just after the next lower column still on the
                // stack, or to the edge when there is none.
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long area = static_cast<long>(top) * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    // Row y is the bottom of the rectangle: with y = 4 and a height of 2 it covers
                    // rows 3 and 4, so it starts at 4 - 2 + 1 = 3.
                    best = {left, y - top + 1, x - left, top};
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

// True when every pixel of the ARGB8888 surface is the same.
std::optional<SDL_Color> OneColour(const SDL_Surface* surface) {
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || surface->w <= 0 || surface->h <= 0)
        return std::nullopt;
    const auto* row = static_cast<const Uint8*>(surface->pixels);
    // There is a first pixel to read because empty surfaces have left above.
    const Uint32 first = *reinterpret_cast<const Uint32*>(row);
    for (int y = 0; y < surface->h; ++y, row += surface->pitch) {
        const auto* pixel = reinterpret_cast<const Uint32*>(row);
        for (int x = 0; x < surface->w; ++x)
            if (pixel[x] != first) return std::nullopt;
    }
    // Each cast keeps the low byte after the shift: 0x80FF4020 gives red 255, green 64, blue 32
    // and alpha 128.
    return SDL_Color{static_cast<Uint8>(first >> 16), static_cast<Uint8>(first >> 8), static_cast<Uint8>(first),
                     static_cast<Uint8>(first >> 24)};
}

}  // namespace

// ---- GpuTextures -----------------------------------------------------------------------------------------------

GpuTextures::~GpuTextures() { Clear(); }

void GpuTextures::Clear() {
    DestroyAll(entries_);
    DestroyAll(scaled_);
}

// Returns `source` of the texture drawn once at width x height. `content` identifies the picture
// in the key, as the texture pointer takes no part in it. Unlike Get, it doesn't adopt a new
// renderer but answers null for one. Null also means that nothing is cached and `make` is false,
// or that making it failed.
SDL_Texture* GpuTextures::Scaled(SDL_Renderer* renderer, SDL_Texture* texture, std::uint64_t content,
                                 const SDL_Rect& source, int width, int height, std::uint64_t frame, bool make) {
    if (!renderer || !texture || width <= 0 || height <= 0 || renderer != renderer_) return nullptr;
    // Folds the seven numbers into one key. Multiplying after each step makes their order matter,
    // so width and height are not interchangeable.
    std::uint64_t key = 14695981039346656037ull;
    for (const std::uint64_t v : {content, static_cast<std::uint64_t>(source.x), static_cast<std::uint64_t>(source.y),
                                  static_cast<std::uint64_t>(source.w), static_cast<std::uint64_t>(source.h),
                                  static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)})
        key = (key ^ v) * 1099511628211ull;
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.lastUsed = frame;
        return it->second.texture;
    }
    if (!make) return nullptr;
    SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!made) return nullptr;
    // The renderer's target and the texture's blend mode and tint are changed for the copy, so all
    // are noted here and put back after it.
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &blend);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    bool drawn = SDL_SetRenderTarget(renderer, made) == 0;
    if (drawn) {
        // Without blending the pixels are copied with their alpha, and not mixed with whatever the
        // new target holds. The neutral tint keeps the caller's current colour out of the cached
        // copy.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        const SDL_Rect all{0, 0, width, height};
        drawn = SDL_RenderCopy(renderer, texture, &source, &all) == 0;
        SDL_SetRenderTarget(renderer, target);
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
    }
    // The half-made texture is not cached, so a later call may try again.
    if (!drawn) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    // The copy is blended the way its source was, so either can be drawn in place of the other.
    SDL_SetTextureBlendMode(made, blend);
    scaled_.emplace(key, Entry{made, frame, blend == SDL_BLENDMODE_NONE, std::nullopt, SDL_Rect{0, 0, 0, 0}});
    return made;
}

// Allows one frame of rest: a copy last used in frame 9 survives the sweep of frame 10 (10 - 9 =
// 1) and goes in frame 11.
void GpuTextures::SweepScaled(std::uint64_t frame) { DropIdle(scaled_, frame, 1); }

// Uploads a picture on its first use and studies its pixels then, once. `opaque` and `uniform` may
// be null when the caller doesn't need them. The result is null when the upload failed; that is
// cached too, so it isn't tried again until the entry is dropped.
SDL_Texture* GpuTextures::Get(SDL_Renderer* renderer, const Texture& texture, std::uint64_t frame, bool* opaque,
                              std::optional<SDL_Color>* uniform) {
    if (renderer != renderer_) {
        Clear();
        renderer_ = renderer;
    }
    if (auto it = entries_.find(texture.Id()); it != entries_.end()) {
        it->second.lastUsed = frame;
        if (opaque) *opaque = it->second.opaque;
        if (uniform) *uniform = it->second.uniform;
        return it->second.texture;
    }
    SDL_Texture* made = texture.Surface() ? SDL_CreateTextureFromSurface(renderer, texture.Surface()) : nullptr;
    // A picture without a single translucent pixel looks the same unblended, and blending is most of the cost
    // of a full-screen background in software.
    const bool allOpaque = made && AllOpaque(texture.Surface());
    if (made) {
        SDL_SetTextureBlendMode(made, allOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    } else if (!errorLogged_) {
        // Logged once for this object, not once for each picture.
        Log::Error("cannot upload the picture " + texture.Name() + ": " + SDL_GetError());
        errorLogged_ = true;
    }
    // Both scans read the surface, so they must run before its pixels are released below.
    const std::optional<SDL_Color> oneColour = made ? OneColour(texture.Surface()) : std::nullopt;
    const SDL_Rect opaquePart = made ? LargestOpaqueRect(texture.Surface(), allOpaque) : SDL_Rect{0, 0, 0, 0};
    // The renderer's copy holds the picture now; a texture that can decode its pixels again lets them go.
    if (made) texture.ReleasePixels();
    entries_.emplace(texture.Id(), Entry{made, frame, allOpaque, oneColour, opaquePart});
    if (opaque) *opaque = allOpaque;
    if (uniform) *uniform = oneColour;
    return made;
}

// Knows only pictures that Get has uploaded; for others the answer is empty. Asking doesn't count
// as use, so it won't keep an entry from being swept.
SDL_Rect GpuTextures::OpaquePart(const Texture& texture) const {
    const auto it = entries_.find(texture.Id());
    return it == entries_.end() ? SDL_Rect{0, 0, 0, 0} : it->second.opaquePart;
}

// Leaves the scaled copies to SweepScaled, except when the renderer changes: then both caches are
// emptied.
void GpuTextures::Sweep(SDL_Renderer* renderer, std::uint64_t frame, std::uint64_t idleFrames) {
    if (renderer != renderer_) {
        Clear();
        renderer_ = renderer;
        return;
    }
    DropIdle(entries_, frame, idleFrames);
}

// ---- TextRasterCache -------------------------------------------------------------------------------------------

TextRasterCache::~TextRasterCache() { Clear(); }

void TextRasterCache::Clear() {
    DestroyAll(entries_);
}

// Keeps one raster per text object and makes it again when the string, settings, rectangle or
// scale differ. The reference points into the cache, so it must not be kept past a Sweep or Clear.
const TextRasterCache::Entry& TextRasterCache::Get(SDL_Renderer* renderer, const Text& text, Vector2 rect,
                                                   float scale, std::uint64_t frame) {
    if (renderer != renderer_) {
        Clear();
        renderer_ = renderer;
    }
    Entry& entry = entries_[text.GetHandle().Id()];
    entry.lastUsed = frame;
    // Exact comparison of the floats is fine here: the least difference only costs a new raster.
    // The numbers come first, so a resized text is found out before its strings are compared.
    const bool same = entry.scale == scale && entry.rectWidth == rect.x && entry.rectHeight == rect.y &&
                      entry.text == text.GetText() && entry.settings == text.Settings() && entry.scale > 0;
    if (same) return entry;

    entry.text = text.GetText();
    entry.settings = text.Settings();
    entry.rectWidth = rect.x;
    entry.rectHeight = rect.y;
    entry.scale = scale;
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    // Stays null if rasterising or uploading fails below, so the entry never points at the
    // destroyed texture.
    entry.texture = nullptr;
    // Each raster gets a new number, so a changed picture can be told from the one before.
    entry.serial = ++rasterCount_;

    // The layout is done in scaled pixels and its results are divided back. At scale 2 a 100x40
    // rectangle is laid out as 200x80, and a block 150 wide is stored as 75.
    layouter_.Layout(entry.text, entry.settings, {rect.x * scale, rect.y * scale}, scale, layout_);
    entry.allCovered = layout_.allCovered;
    entry.offsetX = layout_.offsetX / scale;
    entry.offsetY = layout_.offsetY / scale;
    entry.width = layout_.blockWidth / scale;
    entry.height = layout_.blockHeight / scale;
    // Without a surface the entry keeps its measurements and no texture, and still counts as
    // current until the text or its layout changes.
    if (SDL_Surface* surface = RasterizeText(layout_)) {
        entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
        SDL_FreeSurface(surface);
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        else Log::Error(std::string("cannot upload a text: ") + SDL_GetError());
    }
    return entry;
}

void TextRasterCache::Sweep(SDL_Renderer* renderer, std::uint64_t frame, std::uint64_t idleFrames) {
    if (renderer != renderer_) {
        Clear();
        renderer_ = renderer;
        // Nothing is left to sweep once the cache has been emptied for the new renderer.
        return;
    }
    DropIdle(entries_, frame, idleFrames);
}

}  // namespace engine
