#include "engine/render/RenderContext.h"

#include "engine/render/GpuTextures.h"
#include "engine/render/Sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// An opaque picture is copied unblended, unless it is faded or tinted this time.
void ChooseBlend(SDL_Texture* texture, bool opaque, SDL_Color c) {
    if (!opaque) return;
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    SDL_SetTextureBlendMode(texture, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

}  // namespace

RenderContext::RenderContext(GpuTextures& textures, TextRasterCache& texts) : textures_(textures), texts_(texts) {}

RenderContext::~RenderContext() = default;

void RenderContext::BeginFrame(SDL_Renderer* renderer, float screenHeight, std::uint64_t frame) {
    renderer_ = renderer;
    screenHeight_ = screenHeight;
    frame_ = frame;
}

void RenderContext::Place(const Node& node, const Affine2& toScreen, Rect localRect, float alpha,
                          float canvasScale) {
    node_ = &node;
    // Screen space has y up; drawing space has y down from the top.
    toDraw_ = Affine2{1, 0, 0, -1, 0, screenHeight_} * toScreen;
    rect_ = localRect;
    alpha_ = alpha;
    canvasScale_ = canvasScale;
}

void RenderContext::FillRect(Rect local, Color color) {
    color.a *= alpha_;
    if (color.a <= 0.0f || local.width == 0.0f || local.height == 0.0f) return;
    if (toDraw_.IsAxisAligned()) {
        const Vector2 a = toDraw_.Apply({local.xMin(), local.yMin()});
        const Vector2 b = toDraw_.Apply({local.xMax(), local.yMax()});
        const SDL_FRect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        const SDL_Color c = ToSdl(color);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &rect);
        return;
    }
    const MeshVertex quad[4] = {{{local.xMin(), local.yMin()}, {0, 1}},
                                {{local.xMin(), local.yMax()}, {0, 0}},
                                {{local.xMax(), local.yMax()}, {1, 0}},
                                {{local.xMax(), local.yMin()}, {1, 1}}};
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    color.a /= alpha_ > 0.0f ? alpha_ : 1.0f;  // DrawMesh multiplies again
    DrawMesh(nullptr, quad, 4, kQuad, 6, color);
}

void RenderContext::DrawTexture(const Texture& texture, Rect local, Rect uv, Color color) {
    bool opaque = false;
    SDL_Texture* gpu = textures_.Get(renderer_, texture, frame_, &opaque);
    if (!gpu) return;
    DrawQuad(gpu, opaque, local, uv, color, texture.Width(), texture.Height());
}

void RenderContext::DrawSdlTexture(SDL_Texture* texture, Rect local, Color color) {
    if (!texture) return;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    DrawQuad(texture, false, local, {0, 0, 1, 1}, color, w, h);
}

void RenderContext::DrawQuad(SDL_Texture* texture, bool opaque, Rect local, Rect uv, Color color, int tw, int th) {
    color.a *= alpha_;
    if (color.a <= 0.0f || local.width == 0.0f || local.height == 0.0f || uv.width <= 0 || uv.height <= 0) return;
    const SDL_Color c = ToSdl(color);
    ChooseBlend(texture, opaque, c);
    if (toDraw_.IsAxisAligned()) {
        const Vector2 topLeft = toDraw_.Apply({local.xMin(), local.yMax()});
        const Vector2 bottomRight = toDraw_.Apply({local.xMax(), local.yMin()});
        int flip = SDL_FLIP_NONE;
        if (topLeft.x > bottomRight.x) flip |= SDL_FLIP_HORIZONTAL;
        if (topLeft.y > bottomRight.y) flip |= SDL_FLIP_VERTICAL;
        const SDL_FRect dst{std::min(topLeft.x, bottomRight.x), std::min(topLeft.y, bottomRight.y),
                            std::abs(bottomRight.x - topLeft.x), std::abs(bottomRight.y - topLeft.y)};
        const int sx = static_cast<int>(std::lround(uv.x * static_cast<float>(tw)));
        const int sy = static_cast<int>(std::lround(uv.y * static_cast<float>(th)));
        const int ex = static_cast<int>(std::lround((uv.x + uv.width) * static_cast<float>(tw)));
        const int ey = static_cast<int>(std::lround((uv.y + uv.height) * static_cast<float>(th)));
        if (ex <= sx || ey <= sy) return;
        const SDL_Rect src{sx, sy, ex - sx, ey - sy};
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    scratch_.clear();
    const Vector2 corners[4] = {{local.xMin(), local.yMin()}, {local.xMin(), local.yMax()},
                                {local.xMax(), local.yMax()}, {local.xMax(), local.yMin()}};
    const Vector2 uvs[4] = {{uv.x, uv.y + uv.height}, {uv.x, uv.y}, {uv.x + uv.width, uv.y},
                            {uv.x + uv.width, uv.y + uv.height}};
    for (int i = 0; i < 4; ++i) {
        const Vector2 p = toDraw_.Apply(corners[i]);
        scratch_.push_back(SDL_Vertex{{p.x, p.y}, c, {std::clamp(uvs[i].x, 0.0f, 1.0f), std::clamp(uvs[i].y, 0.0f, 1.0f)}});
    }
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, texture, scratch_.data(), 4, kQuad, 6);
}

void RenderContext::DrawMesh(const Texture* texture, const MeshVertex* vertices, int vertexCount, const int* indices,
                             int indexCount, Color color) {
    color.a *= alpha_;
    if (color.a <= 0.0f || vertexCount <= 0 || indexCount <= 0) return;
    bool opaque = false;
    SDL_Texture* gpu = texture ? textures_.Get(renderer_, *texture, frame_, &opaque) : nullptr;
    if (texture && !gpu) return;
    const SDL_Color c = ToSdl(color);
    // Triangles of a mesh may carry their own colours; blend them as before.
    if (gpu && opaque) SDL_SetTextureBlendMode(gpu, SDL_BLENDMODE_BLEND);
    scratch_.clear();
    for (int i = 0; i < vertexCount; ++i) {
        const Vector2 p = toDraw_.Apply(vertices[i].position);
        // The software renderer drops triangles whose texture coordinates leave 0..1 even by rounding.
        scratch_.push_back(SDL_Vertex{{p.x, p.y}, c, {std::clamp(vertices[i].uv.x, 0.0f, 1.0f), std::clamp(vertices[i].uv.y, 0.0f, 1.0f)}});
    }
    if (!gpu) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, gpu, scratch_.data(), vertexCount, indices, indexCount);
}

}  // namespace engine
