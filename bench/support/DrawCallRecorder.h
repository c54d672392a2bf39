#pragma once
// The engine's SDL drawing calls, recorded frame by frame and replayed by a plain SDL loop, to see what the engine
// costs over SDL itself for the very same frames.
//
// The recorder sits between the program and SDL: the benchmark that links it is linked with --wrap for each SDL
// call it watches (bench/CMakeLists.txt), so every call of the engine, the host and the benchmark's own backdrop
// goes through it, and the engine needs no hook. While it is not recording it only passes each call on (and
// keeps a copy of the pixels of each texture made, so a plain loop can make the same textures).
// The replay calls SDL directly, past the recorder.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace benchsupport {

// One SDL call as the engine made it; `texture` is the recording's picture index (-1: none).
struct DrawCall {
    enum class Op : std::uint8_t {
        DrawColor, DrawBlend, Clear, FillRect, FillRectF, Copy, Geometry, Clip, TextureBlend, TextureColor,
        TextureAlpha, LogicalSize, Flush, Present
    };
    Op op = Op::Clear;
    int texture = -1;
    SDL_Color color{};        // DrawColor, TextureColor (r, g, b), TextureAlpha (a)
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    bool hasRect = false;     // FillRect, Clip: the rectangle (else the whole target, no clip)
    bool hasSource = false, hasDestination = false, hasCenter = false;
    SDL_Rect rect{};          // FillRect, Clip, Copy's source; LogicalSize (w, h)
    SDL_FRect frect{};        // FillRectF, Copy's destination
    double angle = 0.0;
    SDL_FPoint center{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    std::size_t firstVertex = 0, firstIndex = 0;
    int vertexCount = 0, indexCount = 0;
};

// A texture as the engine made it, and how it was set just before the recording first used it.
struct RecordedPicture {
    std::shared_ptr<SDL_Surface> pixels;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Color mod{255, 255, 255, 255};
};

struct Recording {
    std::vector<RecordedPicture> pictures;
    std::vector<DrawCall> calls;
    std::vector<std::size_t> frameEnds;  // one past the last call of each frame (a frame ends at a present)
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // The renderer's state when the recording started.
    SDL_Color drawColor{};
    SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE;
    bool clipped = false;
    SDL_Rect clip{};
    // Calls with a texture made before the recorder watched (the replay cannot make it): should be 0.
    std::size_t unknownTextures = 0;
    // Textures the engine made while recording (texts rasterised again, say); the replay makes them beforehand.
    std::size_t texturesMade = 0;

    std::size_t Frames() const { return frameEnds.size(); }
};

class DrawCallRecorder {
public:
    // Watches from now until destroyed; one recorder at a time.
    DrawCallRecorder();
    ~DrawCallRecorder();
    DrawCallRecorder(const DrawCallRecorder&) = delete;
    DrawCallRecorder& operator=(const DrawCallRecorder&) = delete;

    // Keeps every call made on `renderer` from now until Stop; `presented` runs after each present meanwhile.
    void Start(SDL_Renderer* renderer, std::function<void()> presented = {});
    Recording Stop();
    bool IsRecording() const { return recording_; }

    // For the wrapped calls (DrawCallRecorder.cpp).
    static DrawCallRecorder* Active();
    void Made(SDL_Texture* texture, SDL_Surface* from);
    void Destroyed(SDL_Texture* texture);
    bool Watches(SDL_Renderer* renderer) const { return recording_ && renderer == renderer_; }
    int Picture(SDL_Texture* texture);  // the recording's index for it, noted at its first use
    void Add(const DrawCall& call);
    void AddGeometry(DrawCall call, const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount);
    void Presented();

private:
    struct Live {
        std::shared_ptr<SDL_Surface> pixels;
        int picture = -1;  // index in the current recording
    };
    std::unordered_map<SDL_Texture*, Live> live_;
    SDL_Renderer* renderer_ = nullptr;
    bool recording_ = false;
    std::function<void()> presented_;
    Recording recorded_;
};

// A plain SDL loop drawing a recording's frames into its own renderer, with textures of its own made from the
// recorded pixels.
class BareReplay {
public:
    BareReplay(const Recording& recording, SDL_Renderer* renderer);
    ~BareReplay();
    BareReplay(const BareReplay&) = delete;
    BareReplay& operator=(const BareReplay&) = delete;

    bool Ready() const { return ready_; }
    // The textures and the renderer set as they were when the recording started.
    void Rewind();
    // The calls of one frame, in order, as the engine made them.
    void Frame(std::size_t index);
    std::size_t Frames() const { return recording_.Frames(); }

private:
    const Recording& recording_;
    SDL_Renderer* renderer_;
    std::vector<SDL_Texture*> textures_;
    bool ready_ = true;
};

}  // namespace benchsupport
