#pragma once
// What a graphic gets when the renderer asks it to draw: its placement on the screen and a few drawing calls
// in the node's local space (design units, y up). Colours are multiplied by the canvas-group alpha here.

#include "engine/core/Math.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class Node;
class Texture;
class GpuTextures;
class TextRasterCache;

// One drawing call as a redraw plan sees it: what it draws (a hash of the picture, the placement, the colour) and
// the pixels it touches (drawing space, origin top-left, y down).
struct DrawRecord {
    std::uint64_t key = 0;   // all of it
    std::uint64_t look = 0;  // all but where: the same picture, colour and part of it drawn elsewhere looks the same
    std::uint64_t who = 0;   // the node that drew it
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;     // every pixel it may touch
    float left = 0, top = 0, right = 0, bottom = 0;  // its exact bounds
    bool rectangle = false;  // drawn over exactly those bounds (not turned, not a mesh)
    // A copy scaled by other than a whole factor down: cut by a clip, SDL rounds the part of the picture it
    // takes to whole pixels, so the pixels inside the clip may land up to half a pixel off those outside. (Not
    // so where the software renderer draws it from a copy scaled to its size beforehand: see GpuTextures::Scaled.)
    bool uneven = false;
    // The pixels it paints over opaquely (unfaded, not turned, inside the fully opaque part of its picture),
    // empty when none: what an earlier call drew there does not show.
    int coverX0 = 0, coverY0 = 0, coverX1 = 0, coverY1 = 0;
    int order = 0;  // its place among the frame's calls, first drawn first
};

struct MeshVertex {
    Vector2 position;  // local space
    Vector2 uv;        // texture fraction, u to the right, v down from the top
};

class RenderContext {
public:
    RenderContext(GpuTextures& textures, TextRasterCache& texts);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;
    // Starts a frame of drawing into `renderer` (kept between frames so its buffers are reused).
    void BeginFrame(SDL_Renderer* renderer, float screenHeight, std::uint64_t frame);

    SDL_Renderer* Sdl() const { return renderer_; }
    GpuTextures& Textures() { return textures_; }
    TextRasterCache& Texts() { return texts_; }
    std::uint64_t Frame() const { return frame_; }

    // Set by the renderer before each graphic draws.
    void Place(const Node& node, const Affine2& toScreen, Rect localRect, float alpha, float canvasScale);
    const Node& GetNode() const { return *node_; }
    Rect LocalRect() const { return rect_; }
    float GroupAlpha() const { return alpha_; }
    // Screen pixels per design unit of the canvas (without the nodes' own scales).
    float CanvasScale() const { return canvasScale_; }
    // Local space → drawing pixels (origin top-left, y down).
    const Affine2& ToDraw() const { return toDraw_; }

    // A plain rectangle of the local space.
    void FillRect(Rect local, Color color);
    // `uv` is the part of the texture (fractions, v down) stretched over `local`.
    void DrawTexture(const Texture& texture, Rect local, Rect uv, Color color);
    // Triangles (three indices each); texture may be null for plain colour.
    void DrawMesh(const Texture* texture, const MeshVertex* vertices, int vertexCount, const int* indices,
                  int indexCount, Color color);
    // An already-uploaded texture (text) over `local`, the whole of it; `content` names what it shows (a
    // texture can be freed and another made at its address), unique among what this context draws.
    void DrawSdlTexture(SDL_Texture* texture, Rect local, Color color, std::uint64_t content);

    // While recording, the drawing calls draw nothing: each one is appended to `out` instead (pictures are
    // still uploaded and texts rasterised, so the frame drawn after it finds them ready). Null stops it.
    // Scaled copies a recorded call needs that are not made yet wait for MakeRecordedCopies (a frame that
    // draws nothing needs none).
    void Record(std::vector<DrawRecord>* out) {
        recording_ = out;
        if (out) pendingCopies_.clear();
    }
    // Makes the scaled copies the recorded calls count on; false when one could not be made (the calls that
    // count on it would draw a clipped part unevenly: draw the frame whole).
    bool MakeRecordedCopies();
    bool Recording() const { return recording_ != nullptr; }
    // Output pixels per design pixel (a window half the design's size: 0.5), as of BeginFrame.
    float OutputScale() const { return std::max(outputScaleX_, outputScaleY_); }

private:
    // `opaquePart`: the texture's pixels with full alpha (see GpuTextures::OpaquePart); null or empty: none.
    void DrawQuad(SDL_Texture* texture, std::uint64_t content, bool opaque, Rect local, Rect uv, Color color,
                  int textureWidth, int textureHeight, const SDL_Rect* opaquePart = nullptr);
    // Notes on the last recorded call the pixels that `local` (its part of the local space) covers for sure.
    void NoteCover(Rect local);
    void Note(std::uint64_t look, std::uint64_t key, float x0, float y0, float x1, float y1, bool rectangle);

    GpuTextures& textures_;
    TextRasterCache& texts_;
    SDL_Renderer* renderer_ = nullptr;
    float screenHeight_ = 0.0f;
    float outputScaleX_ = 1.0f, outputScaleY_ = 1.0f;  // the renderer's own scale (a window's logical size)
    std::uint64_t frame_ = 0;
    const Node* node_ = nullptr;
    Affine2 toDraw_;
    Rect rect_;
    float alpha_ = 1.0f;
    float canvasScale_ = 1.0f;
    std::vector<SDL_Vertex> scratch_;
    std::vector<DrawRecord>* recording_ = nullptr;
    struct CopyRequest {
        SDL_Texture* texture;
        std::uint64_t content;
        int x, y, w, h;  // the part of the texture
        int width, height;
    };
    std::vector<CopyRequest> pendingCopies_;
    bool software_ = false;  // SDL's software renderer, which scales a clipped copy's part on its own
    // The copy scaled to its drawn size, for a picture scaled or shrunk that SDL's software renderer would draw
    // (nullptr: drawn as it is). While recording, one not made yet is asked for (MakeRecordedCopies) and
    // `wanted` set.
    SDL_Texture* ScaledCopy(SDL_Texture* texture, std::uint64_t content, Rect uv, int tw, int th, bool flipped,
                            float width, float height, bool* wanted = nullptr);
};

}  // namespace engine
