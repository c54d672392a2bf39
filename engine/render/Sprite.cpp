/*
 * Builds textures from surfaces, files or bytes, and manages how long their decoded pixels stay in
 * memory. A texture with a reload function may drop its pixels and have Surface() decode them
 * again, while its size and id stay the same. The grey copy follows the same scheme by decoding
 * through its parent. The loaders funnel into the Texture constructor, which takes over the
 * surface, and Sprite::FromTexture wraps the result. Failures travel as null pointers, or as a
 * texture of width 0 when the format conversion fails.
 */
#include "engine/render/Sprite.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// The counter is atomic, so textures made on different threads still get different ids. It starts
// at 1, which leaves 0 free to mean no texture.
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Takes ownership of its argument: a surface in another format is freed even when the conversion
// fails, and the result is then null.
SDL_Surface* ToArgb(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

// The static initialiser runs once per process, on the first load. A failure just warns here; the
// load that follows reports its own error.
void EnsureImageFormats() {
    static const bool started = [] {
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) Log::Warning(std::string("PNG decoding is not available: ") + IMG_GetError());
        return true;
    }();
    (void)started;
}

}  // namespace

Texture::Texture(SDL_Surface* surface, std::string name)
    : surface_(ToArgb(surface)), name_(std::move(name)), id_(NextTextureId()) {
    // The size is read from the converted surface, so a failed conversion leaves a texture of 0 by
    // 0, which the loaders test for.
    if (surface_) SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    width_ = surface_ ? surface_->w : 0;
    height_ = surface_ ? surface_->h : 0;
}

// Nothing is decoded here. Negative sides become 0, and with a width of 0 Surface() returns null
// without calling the decoder.
Texture::Texture(int width, int height, std::function<SDL_Surface*()> decode, std::string name)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), reload_(std::move(decode)), name_(std::move(name)),
      id_(NextTextureId()) {}

Texture::~Texture() {
    if (surface_) SDL_FreeSurface(surface_);
}

int Texture::Width() const { return width_; }
int Texture::Height() const { return height_; }

// Returns the pixels held, or decodes them first. The pointer belongs to the texture and ends with
// ReleasePixels, so callers should not keep it.
SDL_Surface* Texture::Surface() const {
    if (surface_ || !reload_ || width_ == 0) return surface_;
    SDL_Surface* again = ToArgb(reload_());
    // The size was announced before the pixels existed and others may have computed with it, so a
    // decoded picture of another size is refused. The failure is not remembered: the next call
    // decodes again.
    if (again && (again->w != width_ || again->h != height_)) {
        SDL_FreeSurface(again);
        again = nullptr;
    }
    if (!again) {
        Log::Error("cannot decode the picture " + name_);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(again, SDL_BLENDMODE_BLEND);
    surface_ = again;
    return surface_;
}

void Texture::ReleasePixels() const {
    // Without a reload function these are the only pixels there are, so they are kept.
    if (!surface_ || !reload_) return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

namespace {

// A greyscale copy of `pixels` (Rec. 601 luma of each pixel, alpha kept); null on failure.
SDL_Surface* GreyCopy(SDL_Surface* pixels) {
    if (!pixels) return nullptr;
    // Converting makes a new surface even when the format already matches, so the source pixels
    // are not changed.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(pixels, SDL_PIXELFORMAT_ARGB8888, 0);
    if (copy && SDL_LockSurface(copy) == 0) {
        for (int y = 0; y < copy->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
            for (int x = 0; x < copy->w; ++x) {
                const Uint32 p = row[x];
                const Uint32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Rec. 601 luma in integers: the same grey everywhere.
                const Uint32 l = (r * 299 + g * 587 + b * 114 + 500) / 1000;
                // The weights add up to 1000 and the 500 rounds to the nearest: pure red gives
                // (76245 + 500) / 1000 = 76, and white stays 255.
                row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
            }
        }
        SDL_UnlockSurface(copy);
    }
    return copy;
}

}  // namespace

const Texture& Texture::Grey() const {
    if (grey_) return *grey_;
    // Remembers whether the pixels were there before, so that making the grey copy leaves this
    // texture as it found it and does not keep a decoded picture in memory.
    const bool held = HoldsPixels();
    SDL_Surface* copy = GreyCopy(Surface());
    if (!held) ReleasePixels();
    grey_ = std::make_unique<Texture>(copy, name_ + " (grey)");
    // Made again from this picture's pixels when needed, so the renderer's copy can be the only one.
    if (reload_) {
        // Capturing `this` works because the grey texture is owned by this one and destroyed with
        // it, so the callback cannot outlive what it points to.
        grey_->SetReload([this] {
            const bool kept = HoldsPixels();
            SDL_Surface* again = GreyCopy(Surface());
            if (!kept) ReleasePixels();
            return again;
        });
    }
    return *grey_;
}

std::shared_ptr<Texture> Texture::MakeSolid(int width, int height, Color color, std::string name) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        // Clamped first so that values outside 0 to 1 cannot wrap in a byte; 0.5 gives 127.5,
        // which rounds to 128.
        const auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, byte(color.r), byte(color.g), byte(color.b),
                                                   byte(color.a)));
    }
    return std::make_shared<Texture>(surface, std::move(name));
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture) {
    // Null passes straight through, so a loader can hand over its result without testing it.
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->rect = {0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite->name = texture->Name();
    // Moved last, because the lines above still read the size and name through it.
    sprite->texture = std::move(texture);
    return sprite;
}

std::shared_ptr<Texture> LoadTextureFromFile(const std::filesystem::path& path) {
    EnsureImageFormats();
    SDL_Surface* surface = IMG_Load(path.string().c_str());
    if (!surface) {
        Log::Error("cannot load the picture " + path.string() + ": " + IMG_GetError());
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(surface, path.stem().string());
    // The constructor cannot return an error, so a width of 0 is the sign that the conversion
    // failed.
    if (texture->Width() == 0) {
        Log::Error("cannot convert the picture " + path.string() + ": " + SDL_GetError());
        return nullptr;
    }
    return texture;
}

std::shared_ptr<Sprite> LoadSpriteFromFile(const std::filesystem::path& path) {
    return Sprite::FromTexture(LoadTextureFromFile(path));
}

std::shared_ptr<Sprite> LoadSpriteFromMemory(const void* data, std::size_t size, std::string name) {
    EnsureImageFormats();
    // SDL takes the size as an int, so a larger one must be refused before the cast.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        Log::Error("the picture " + name + " is too large");
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes SDL_image close the stream whether or not decoding works. The stream reads
    // `data` in place, so the bytes must last until this call returns.
    SDL_Surface* surface = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!surface) {
        Log::Error("cannot decode the picture " + name + ": " + IMG_GetError());
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(surface, name);
    if (texture->Width() == 0) return nullptr;
    return Sprite::FromTexture(std::move(texture));
}

// Reads the size from the header without decoding anything. On false, `width` and `height` are
// left as they were.
bool PngSize(const void* data, std::size_t size, int& width, int& height) {
    // The 8-byte signature, then the IHDR chunk first: length 13, "IHDR", width, height (big-endian).
    static constexpr unsigned char kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The 16 fixed bytes and the two 4-byte sides make 24 bytes at least. The length is tested
    // first, so the comparison and the reads below stay inside the data.
    if (size < sizeof kStart + 8 || std::memcmp(bytes, kStart, sizeof kStart) != 0) return false;
    // Each byte is widened before the shift, since a high byte shifted by 24 would overflow an
    // int. The bytes 0, 0, 1, 0 give 256.
    const auto u32 = [bytes](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
    };
    const std::uint32_t w = u32(sizeof kStart), h = u32(sizeof kStart + 4);
    // A PNG's sides are 1 to 2^31 - 1; SDL's surfaces stop well below that.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace engine
