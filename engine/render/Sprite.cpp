#include "engine/render/Sprite.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace engine {
namespace {

std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

SDL_Surface* ToArgb(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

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
    if (surface_) SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    width_ = surface_ ? surface_->w : 0;
    height_ = surface_ ? surface_->h : 0;
}

Texture::~Texture() {
    if (surface_) SDL_FreeSurface(surface_);
}

int Texture::Width() const { return width_; }
int Texture::Height() const { return height_; }

SDL_Surface* Texture::Surface() const {
    if (surface_ || !reload_ || width_ == 0) return surface_;
    SDL_Surface* again = ToArgb(reload_());
    if (again && (again->w != width_ || again->h != height_)) {
        SDL_FreeSurface(again);
        again = nullptr;
    }
    if (!again) {
        Log::Error("cannot decode the picture " + name_ + " again");
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(again, SDL_BLENDMODE_BLEND);
    surface_ = again;
    return surface_;
}

void Texture::ReleasePixels() const {
    if (!surface_ || !reload_) return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

const Texture& Texture::Grey() const {
    if (grey_) return *grey_;
    SDL_Surface* copy = nullptr;
    const bool held = HoldsPixels();
    if (SDL_Surface* pixels = Surface()) {
        copy = SDL_ConvertSurfaceFormat(pixels, SDL_PIXELFORMAT_ARGB8888, 0);
        if (copy && SDL_LockSurface(copy) == 0) {
            for (int y = 0; y < copy->h; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
                for (int x = 0; x < copy->w; ++x) {
                    const Uint32 p = row[x];
                    const Uint32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    // Rec. 601 luma in integers: the same grey everywhere.
                    const Uint32 l = (r * 299 + g * 587 + b * 114 + 500) / 1000;
                    row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
                }
            }
            SDL_UnlockSurface(copy);
        }
    }
    if (!held) ReleasePixels();
    grey_ = std::make_unique<Texture>(copy, name_ + " (grey)");
    return *grey_;
}

std::shared_ptr<Texture> Texture::MakeSolid(int width, int height, Color color, std::string name) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        const auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, byte(color.r), byte(color.g), byte(color.b),
                                                   byte(color.a)));
    }
    return std::make_shared<Texture>(surface, std::move(name));
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->rect = {0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite->name = texture->Name();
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
    if (size > static_cast<std::size_t>(INT_MAX)) {
        Log::Error("the picture " + name + " is too large");
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* surface = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!surface) {
        Log::Error("cannot decode the picture " + name + ": " + IMG_GetError());
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(surface, name);
    if (texture->Width() == 0) return nullptr;
    return Sprite::FromTexture(std::move(texture));
}

}  // namespace engine
