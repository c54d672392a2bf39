#include "engine/render/RenderContext.h"

#include "engine/render/GpuTextures.h"
#include "engine/render/Sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {
namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// FNV-1a over the bytes of each value: what a drawing call draws, for comparing frames.
class Hasher {
public:
    template <typename T>
    Hasher& Add(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
        return *this;
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

enum class CallKind : std::uint8_t { Fill, Quad, Mesh };

// An opaque picture is copied unblended, unless it is faded or tinted this time.
void ChooseBlend(SDL_Texture* texture, bool opaque, SDL_Color c) {
    if (!opaque) return;
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    SDL_SetTextureBlendMode(texture, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

// The part of a texture `tw` × `th` that `uv` (fractions, v down) names, in its pixels; empty when none.
SDL_Rect SourceRect(Rect uv, int tw, int th) {
    const int sx = static_cast<int>(std::lround(uv.x * static_cast<float>(tw)));
    const int sy = static_cast<int>(std::lround(uv.y * static_cast<float>(th)));
    const int ex = static_cast<int>(std::lround((uv.x + uv.width) * static_cast<float>(tw)));
    const int ey = static_cast<int>(std::lround((uv.y + uv.height) * static_cast<float>(th)));
    return {sx, sy, std::max(0, ex - sx), std::max(0, ey - sy)};
}

}  // namespace

RenderContext::RenderContext(GpuTextures& textures, TextRasterCache& texts) : textures_(textures), texts_(texts) {}

RenderContext::~RenderContext() = default;

void RenderContext::BeginFrame(SDL_Renderer* renderer, float screenHeight, std::uint64_t frame) {
    software_ = false;
    if (renderer) {
        SDL_RenderGetScale(renderer, &outputScaleX_, &outputScaleY_);
        SDL_RendererInfo info{};
        software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                    (info.flags & SDL_RENDERER_TARGETTEXTURE);
    }
    renderer_ = renderer;
    screenHeight_ = screenHeight;
    frame_ = frame;
    pendingCopies_.clear();  // what a frame that drew nothing would have needed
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
        if (recording_) {
            Hasher look;
            look.Add(CallKind::Fill).Add(c);
            const std::uint64_t lookKey = look.Value();
            Note(lookKey, look.Add(rect).Value(), rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, true);
            if (c.a == 255) NoteCover(local);
            return;
        }
        SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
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
    std::optional<SDL_Color> oneColour;
    SDL_Texture* gpu = textures_.Get(renderer_, texture, frame_, &opaque, &oneColour);
    if (!gpu) return;
    if (oneColour && toDraw_.IsAxisAligned()) {
        // A picture of one colour is a filled rectangle however it is stretched. Drawn as one it is exact under
        // any clip: SDL's software renderer drops a picture scaled up many times (the tutorial's 16-pixel mask
        // over the whole screen) from a clip that holds less than one of its pixels.
        const auto unit = [](Uint8 v) { return static_cast<float>(v) / 255.0f; };
        FillRect(local, {unit(oneColour->r) * color.r, unit(oneColour->g) * color.g, unit(oneColour->b) * color.b,
                         unit(oneColour->a) * color.a});
        return;
    }
    const SDL_Rect opaquePart = textures_.OpaquePart(texture);
    DrawQuad(gpu, texture.Id(), opaque, local, uv, color, texture.Width(), texture.Height(), &opaquePart);
}

void RenderContext::DrawSdlTexture(SDL_Texture* texture, Rect local, Color color, std::uint64_t content) {
    if (!texture) return;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // Texts count apart from pictures, whose ids start at 1 too.
    DrawQuad(texture, content | (1ull << 63), false, local, {0, 0, 1, 1}, color, w, h);
}

void RenderContext::Note(std::uint64_t look, std::uint64_t key, float x0, float y0, float x1, float y1,
                         bool rectangle) {
    DrawRecord record;
    record.key = key;
    record.look = look;
    record.who = reinterpret_cast<std::uintptr_t>(node_);
    record.rectangle = rectangle;
    record.left = std::min(x0, x1);
    record.top = std::min(y0, y1);
    record.right = std::max(x0, x1);
    record.bottom = std::max(y0, y1);
    // Smooth scaling reads a pixel beyond the edge, and edges land between pixels: a pixel more on each side.
    record.x0 = static_cast<int>(std::floor(record.left)) - 1;
    record.y0 = static_cast<int>(std::floor(record.top)) - 1;
    record.x1 = static_cast<int>(std::ceil(record.right)) + 1;
    record.y1 = static_cast<int>(std::ceil(record.bottom)) + 1;
    recording_->push_back(record);
}

void RenderContext::NoteCover(Rect local) {
    const Vector2 a = toDraw_.Apply({local.xMin(), local.yMin()});
    const Vector2 b = toDraw_.Apply({local.xMax(), local.yMax()});
    // Whole pixels inside it only, less a margin: SDL cuts a copy's or a fill's place in the renderer's output
    // pixels to whole ones (it may end up to two of them short), and a design pixel drawn again shows in every
    // output pixel it touches.
    const int marginX = 1 + static_cast<int>(std::ceil(3.0f / std::max(outputScaleX_, 0.01f)));
    const int marginY = 1 + static_cast<int>(std::ceil(3.0f / std::max(outputScaleY_, 0.01f)));
    DrawRecord& record = recording_->back();
    record.coverX0 = static_cast<int>(std::ceil(std::min(a.x, b.x))) + marginX;
    record.coverY0 = static_cast<int>(std::ceil(std::min(a.y, b.y))) + marginY;
    record.coverX1 = static_cast<int>(std::floor(std::max(a.x, b.x))) - marginX;
    record.coverY1 = static_cast<int>(std::floor(std::max(a.y, b.y))) - marginY;
    if (record.coverX1 <= record.coverX0 || record.coverY1 <= record.coverY0)
        record.coverX0 = record.coverY0 = record.coverX1 = record.coverY1 = 0;
}

SDL_Texture* RenderContext::ScaledCopy(SDL_Texture* texture, std::uint64_t content, Rect uv, int tw, int th,
                                       bool flipped, float width, float height, bool* wanted) {
    if (!software_ || flipped) return nullptr;
    // In the renderer's output pixels (a window scales the design to its size).
    const float outWidth = width * outputScaleX_, outHeight = height * outputScaleY_;
    // Source pixels per output pixel, on each axis: a whole number keeps a clipped copy exact as it is.
    const auto whole = [](double ratio) { return ratio > 0.5 && std::abs(ratio - std::round(ratio)) < 1e-3; };
    const double across = uv.width * tw / outWidth, down = uv.height * th / outHeight;
    // A picture shrunk by a whole factor is exact as it is, but is drawn from a copy at its drawn size all the same:
    // SDL's software renderer scales the whole picture into a buffer of its own for each draw, however little
    // of it a part's clip keeps (of each output pixel, four of its pixels read and mixed), where the copy's
    // clipped pixels are only blended. Only a picture drawn at its own size needs none.
    if (whole(across) && whole(down) && across < 1.5 && down < 1.5) return nullptr;
    const SDL_Rect source = SourceRect(uv, tw, th);
    if (source.w <= 0 || source.h <= 0) return nullptr;
    // The size SDL's software renderer gives the copy (it cuts the scaled rectangle's floats to whole pixels).
    const int copyWidth = std::max(static_cast<int>(outWidth), 1), copyHeight = std::max(static_cast<int>(outHeight), 1);
    if (!wanted) return textures_.Scaled(renderer_, texture, content, source, copyWidth, copyHeight, frame_);
    // Recording: one made already is kept in use; a new one is made once the frame is known to draw.
    SDL_Texture* made = textures_.Scaled(renderer_, texture, content, source, copyWidth, copyHeight, frame_, false);
    if (!made) {
        pendingCopies_.push_back({texture, content, source.x, source.y, source.w, source.h, copyWidth, copyHeight});
        *wanted = true;
    }
    return made;
}

bool RenderContext::MakeRecordedCopies() {
    bool all = true;
    for (const CopyRequest& copy : pendingCopies_) {
        const SDL_Rect source{copy.x, copy.y, copy.w, copy.h};
        all = textures_.Scaled(renderer_, copy.texture, copy.content, source, copy.width, copy.height, frame_) && all;
    }
    pendingCopies_.clear();
    return all;
}

void RenderContext::DrawQuad(SDL_Texture* texture, std::uint64_t content, bool opaque, Rect local, Rect uv,
                             Color color, int tw, int th, const SDL_Rect* opaquePart) {
    color.a *= alpha_;
    if (color.a <= 0.0f || local.width == 0.0f || local.height == 0.0f || uv.width <= 0 || uv.height <= 0) return;
    const SDL_Color c = ToSdl(color);
    if (recording_) {
        Hasher hash;
        hash.Add(CallKind::Quad).Add(content).Add(opaque).Add(c).Add(uv).Add(tw).Add(th);
        const std::uint64_t look = hash.Value();
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool first = true;
        for (const Vector2 corner : {Vector2{local.xMin(), local.yMin()}, Vector2{local.xMin(), local.yMax()},
                                     Vector2{local.xMax(), local.yMax()}, Vector2{local.xMax(), local.yMin()}}) {
            const Vector2 p = toDraw_.Apply(corner);
            hash.Add(p.x).Add(p.y);
            x0 = first ? p.x : std::min(x0, p.x);
            y0 = first ? p.y : std::min(y0, p.y);
            x1 = first ? p.x : std::max(x1, p.x);
            y1 = first ? p.y : std::max(y1, p.y);
            first = false;
        }
        Note(look, hash.Value(), x0, y0, x1, y1, toDraw_.IsAxisAligned());
        if (toDraw_.IsAxisAligned()) {
            // Source pixels per output pixel, on each axis: a whole number keeps a clipped copy exact.
            const auto whole = [](double ratio) { return ratio > 0.5 && std::abs(ratio - std::round(ratio)) < 1e-3; };
            const double across = uv.width * tw / ((x1 - x0) * outputScaleX_);
            const double down = uv.height * th / ((y1 - y0) * outputScaleY_);
            // The scaled copy is made before the frame draws (MakeRecordedCopies), so its drawing finds it.
            const Vector2 topLeft = toDraw_.Apply({local.xMin(), local.yMax()});
            const Vector2 bottomRight = toDraw_.Apply({local.xMax(), local.yMin()});
            const bool flipped = topLeft.x > bottomRight.x || topLeft.y > bottomRight.y;
            bool wanted = false;
            const bool copied = ScaledCopy(texture, content, uv, tw, th, flipped, x1 - x0, y1 - y0, &wanted) || wanted;
            recording_->back().uneven = (!whole(across) || !whole(down)) && !copied;
            // What it covers: the opaque part of the picture within the part drawn, a source pixel less on each
            // side (smooth scaling mixes in the pixel beside), placed as the part is.
            if (c.a == 255 && opaquePart && opaquePart->w > 0 && opaquePart->h > 0) {
                const float u0 = uv.x * static_cast<float>(tw), u1 = (uv.x + uv.width) * static_cast<float>(tw);
                const float v0 = uv.y * static_cast<float>(th), v1 = (uv.y + uv.height) * static_cast<float>(th);
                const float ou0 = std::max(u0, static_cast<float>(opaquePart->x + 1));
                const float ou1 = std::min(u1, static_cast<float>(opaquePart->x + opaquePart->w - 1));
                const float ov0 = std::max(v0, static_cast<float>(opaquePart->y + 1));
                const float ov1 = std::min(v1, static_cast<float>(opaquePart->y + opaquePart->h - 1));
                if (ou1 > ou0 && ov1 > ov0) {
                    // u runs from the rectangle's left, v down from its top.
                    const float left = local.xMin() + (ou0 - u0) / (u1 - u0) * local.width;
                    const float right = local.xMin() + (ou1 - u0) / (u1 - u0) * local.width;
                    const float top = local.yMax() - (ov0 - v0) / (v1 - v0) * local.height;
                    const float bottom = local.yMax() - (ov1 - v0) / (v1 - v0) * local.height;
                    NoteCover({left, bottom, right - left, top - bottom});
                }
            }
        }
        return;
    }
    ChooseBlend(texture, opaque, c);
    if (toDraw_.IsAxisAligned()) {
        const Vector2 topLeft = toDraw_.Apply({local.xMin(), local.yMax()});
        const Vector2 bottomRight = toDraw_.Apply({local.xMax(), local.yMin()});
        int flip = SDL_FLIP_NONE;
        if (topLeft.x > bottomRight.x) flip |= SDL_FLIP_HORIZONTAL;
        if (topLeft.y > bottomRight.y) flip |= SDL_FLIP_VERTICAL;
        const SDL_FRect dst{std::min(topLeft.x, bottomRight.x), std::min(topLeft.y, bottomRight.y),
                            std::abs(bottomRight.x - topLeft.x), std::abs(bottomRight.y - topLeft.y)};
        const SDL_Rect src = SourceRect(uv, tw, th);
        if (src.w <= 0 || src.h <= 0) return;
        if (SDL_Texture* scaled = ScaledCopy(texture, content, uv, tw, th, flip != SDL_FLIP_NONE, dst.w, dst.h)) {
            int width = 0, height = 0;
            SDL_QueryTexture(scaled, nullptr, nullptr, &width, &height);
            ChooseBlend(scaled, opaque, c);
            SDL_SetTextureColorMod(scaled, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(scaled, c.a);
            // One to one in output pixels: half a pixel more, which the renderer cuts off again.
            const SDL_FRect at{dst.x, dst.y, (static_cast<float>(width) + 0.5f) / outputScaleX_,
                               (static_cast<float>(height) + 0.5f) / outputScaleY_};
            SDL_RenderCopyF(renderer_, scaled, nullptr, &at);
            return;
        }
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
    if (recording_) {
        Hasher hash;
        hash.Add(CallKind::Mesh).Add(texture ? texture->Id() : 0).Add(c).Add(indexCount);
        for (int i = 0; i < indexCount; ++i) hash.Add(indices[i]);
        for (int i = 0; i < vertexCount; ++i) hash.Add(vertices[i].uv.x).Add(vertices[i].uv.y);
        const std::uint64_t look = hash.Value();
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (int i = 0; i < vertexCount; ++i) {
            const Vector2 p = toDraw_.Apply(vertices[i].position);
            hash.Add(p.x).Add(p.y);
            x0 = i == 0 ? p.x : std::min(x0, p.x);
            y0 = i == 0 ? p.y : std::min(y0, p.y);
            x1 = i == 0 ? p.x : std::max(x1, p.x);
            y1 = i == 0 ? p.y : std::max(y1, p.y);
        }
        Note(look, hash.Value(), x0, y0, x1, y1, false);
        return;
    }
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
