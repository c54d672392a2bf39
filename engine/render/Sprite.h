#pragma once
// Pictures: a Texture is the decoded image in memory (ARGB, straight alpha); a Sprite is a rectangle of one.
// Both are plain shared data, safe to keep anywhere: the renderer makes its own GPU copies on first use and
// drops them when the texture goes. A texture's grey copy (the grey material) is made once and kept.

#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct SDL_Surface;

namespace engine {

class Texture {
public:
    // Takes ownership of `surface` (converted to ARGB8888 when it is not already). Null surfaces give an empty
    // texture (Width() 0).
    Texture(SDL_Surface* surface, std::string name);
    // A picture of a known size whose pixels are decoded by `decode` when first needed.
    Texture(int width, int height, std::function<SDL_Surface*()> decode, std::string name);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& Name() const { return name_; }
    int Width() const;
    int Height() const;
    // Unique for the process; the renderer keys its GPU copies on it.
    std::uint64_t Id() const { return id_; }
    // The pixels (ARGB8888). Never null for a texture with a size (decoded again if they were released).
    SDL_Surface* Surface() const;
    // How to decode the pixels again (from the file's bytes): once set, the renderer releases the pixels when
    // its own copy holds them, so a picture is kept once.
    void SetReload(std::function<SDL_Surface*()> reload) { reload_ = std::move(reload); }
    // Frees the pixels if they can be decoded again; the size stays.
    void ReleasePixels() const;
    bool HoldsPixels() const { return surface_ != nullptr; }
    // The greyscale copy (luma of each pixel, alpha kept), made on first call and cached.
    const Texture& Grey() const;

    // A plain-colour texture (tests, placeholders).
    static std::shared_ptr<Texture> MakeSolid(int width, int height, Color color, std::string name);

private:
    mutable SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::function<SDL_Surface*()> reload_;
    std::string name_;
    std::uint64_t id_ = 0;
    mutable std::unique_ptr<Texture> grey_;
};

struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;                      // pixels of the texture this sprite uses (x, y from its top-left)
    Vector2 pivot{0.5f, 0.5f};
    // Nine-slice borders in pixels: left, bottom, right, top.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    std::string name;

    float Width() const { return rect.width; }
    float Height() const { return rect.height; }
    bool HasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }

    // A sprite covering the whole texture, named after it.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture);
};

// Decodes a picture file (PNG and the other formats SDL_image reads). Null with an error log when the file is
// missing or cannot be decoded. No cache: the resource loader keeps what it loads.
std::shared_ptr<Texture> LoadTextureFromFile(const std::filesystem::path& path);
// The whole picture as one sprite named after the file's stem ("bricks/b3.png" → "b3"); null on failure.
std::shared_ptr<Sprite> LoadSpriteFromFile(const std::filesystem::path& path);
// Decodes a picture from bytes in memory; `name` names it in logs and becomes the sprite's name.
std::shared_ptr<Sprite> LoadSpriteFromMemory(const void* data, std::size_t size, std::string name);
// The width and height a PNG file's header gives; false when the bytes do not start like a PNG.
bool PngSize(const void* data, std::size_t size, int& width, int& height);

}  // namespace engine
