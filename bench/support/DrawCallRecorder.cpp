/*
 * Records the SDL render calls a program makes and plays them back as a plain SDL loop. The
 * __wrap_ functions receive the program's calls, give a copy to the active DrawCallRecorder and
 * pass the call on to SDL. Between Start and Stop the recorder builds a Recording of calls,
 * pictures, vertices and frame ends. Textures are followed outside that span as well, so the
 * recorder must exist before the textures it is to know. BareReplay makes textures of its own from
 * the recording and uses the __real_ functions, so its calls do not pass through the recorder.
 */
#include "support/DrawCallRecorder.h"

#include <utility>

// The linker sends the program's calls of these to __wrap_X and keeps SDL's own as __real_X (--wrap=X, set in
// bench/CMakeLists.txt for the benchmarks that link this file; the two lists must match).
extern "C" {
// The linker pairs these by symbol name alone: C linkage keeps the names unmangled, and a
// signature that differs from SDL's would go unnoticed.
SDL_Texture* __real_SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);
void __real_SDL_DestroyTexture(SDL_Texture* texture);
int __real_SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
int __real_SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode blend);
int __real_SDL_RenderClear(SDL_Renderer* renderer);
int __real_SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect);
int __real_SDL_RenderFillRectF(SDL_Renderer* renderer, const SDL_FRect* rect);
int __real_SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                             const SDL_FRect* destination, double angle, const SDL_FPoint* center,
                             SDL_RendererFlip flip);
int __real_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                              int vertexCount, const int* indices, int indexCount);
int __real_SDL_RenderSetClipRect(SDL_Renderer* renderer, const SDL_Rect* rect);
int __real_SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode blend);
int __real_SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b);
int __real_SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 a);
int __real_SDL_RenderSetLogicalSize(SDL_Renderer* renderer, int w, int h);
int __real_SDL_RenderFlush(SDL_Renderer* renderer);
void __real_SDL_RenderPresent(SDL_Renderer* renderer);
int __real_SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture);

SDL_Texture* __wrap_SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);
void __wrap_SDL_DestroyTexture(SDL_Texture* texture);
int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode blend);
int __wrap_SDL_RenderClear(SDL_Renderer* renderer);
int __wrap_SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect);
int __wrap_SDL_RenderFillRectF(SDL_Renderer* renderer, const SDL_FRect* rect);
int __wrap_SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                             const SDL_FRect* destination, double angle, const SDL_FPoint* center,
                             SDL_RendererFlip flip);
int __wrap_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                              int vertexCount, const int* indices, int indexCount);
int __wrap_SDL_RenderSetClipRect(SDL_Renderer* renderer, const SDL_Rect* rect);
int __wrap_SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode blend);
int __wrap_SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b);
int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 a);
int __wrap_SDL_RenderSetLogicalSize(SDL_Renderer* renderer, int w, int h);
int __wrap_SDL_RenderFlush(SDL_Renderer* renderer);
void __wrap_SDL_RenderPresent(SDL_Renderer* renderer);
int __wrap_SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture);
}

namespace {

using Op = benchsupport::DrawCall::Op;

// A call with only its kind set; the wrappers fill in the fields that kind uses.
benchsupport::DrawCall Call(Op op) {
    benchsupport::DrawCall call;
    call.op = op;
    return call;
}

}  // namespace

namespace benchsupport {
namespace {

// The recorder the wrappers report to. It is a plain pointer without a lock, so the recorder and
// the SDL calls belong on one thread.
DrawCallRecorder* active = nullptr;

}  // namespace

// ---- The recorder ---------------------------------------------------------------------------------------------

DrawCallRecorder::DrawCallRecorder() { active = this; }

// Clears the pointer only if it is still this recorder's: when a second one was made later,
// destroying the first leaves the second active.
DrawCallRecorder::~DrawCallRecorder() {
    if (active == this) active = nullptr;
}

DrawCallRecorder* DrawCallRecorder::Active() { return active; }

// Begins an empty recording on one renderer. The known textures are kept, because those drawn
// during the recording may have been made long before it.
void DrawCallRecorder::Start(SDL_Renderer* renderer, std::function<void()> presented) {
    recorded_ = {};
    // The indices pointed into the previous recording's pictures; -1 makes Picture register a
    // texture again at its first use.
    for (auto& [texture, live] : live_) live.picture = -1;
    renderer_ = renderer;
    presented_ = std::move(presented);
    // The state in force before the first recorded call. The frames may rely on it without setting
    // it, so the replay has to begin from the same values.
    SDL_GetRenderDrawColor(renderer, &recorded_.drawColor.r, &recorded_.drawColor.g, &recorded_.drawColor.b,
                           &recorded_.drawColor.a);
    SDL_GetRenderDrawBlendMode(renderer, &recorded_.drawBlend);
    recorded_.clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer, &recorded_.clip);
    recording_ = true;
}

// Ends the recording and hands it over, leaving an empty one behind.
Recording DrawCallRecorder::Stop() {
    recording_ = false;
    presented_ = {};
    // Calls after the last present belong to no whole frame.
    if (recorded_.frameEnds.empty()) recorded_.calls.clear();
    else recorded_.calls.resize(recorded_.frameEnds.back());
    return std::exchange(recorded_, {});
}

// Remembers what a texture looks like, as SDL gives no general way to read one back later. The
// surface is duplicated because the caller may free or change it. A second call for the same
// texture replaces the pixels and resets the index, so later draws refer to a new picture.
void DrawCallRecorder::Made(SDL_Texture* texture, SDL_Surface* from) {
    if (!texture || !from) return;
    if (recording_) ++recorded_.texturesMade;
    live_[texture] = {std::shared_ptr<SDL_Surface>(SDL_DuplicateSurface(from), SDL_FreeSurface), -1};
}

// SDL may give a later texture the same address, and a stale entry would lend it the wrong pixels.
// Pictures already recorded share ownership of theirs and keep them.
void DrawCallRecorder::Destroyed(SDL_Texture* texture) { live_.erase(texture); }

// Turns a texture into its index in the recording's pictures, adding it at its first use. A null
// texture gives -1 and is legitimate for geometry; an unknown one gives -1 too but is counted,
// which makes the replay report that it is not ready.
int DrawCallRecorder::Picture(SDL_Texture* texture) {
    if (!texture) return -1;
    const auto it = live_.find(texture);
    if (it == live_.end() || !it->second.pixels) {
        ++recorded_.unknownTextures;
        return -1;
    }
    if (it->second.picture < 0) {
        // The wrappers ask for the picture before SDL carries out the call, so this catches the
        // texture's state from before its first recorded change. Rewind goes back to these values.
        RecordedPicture picture;
        picture.pixels = it->second.pixels;
        SDL_GetTextureScaleMode(texture, &picture.scale);
        SDL_GetTextureBlendMode(texture, &picture.blend);
        SDL_GetTextureColorMod(texture, &picture.mod.r, &picture.mod.g, &picture.mod.b);
        SDL_GetTextureAlphaMod(texture, &picture.mod.a);
        it->second.picture = static_cast<int>(recorded_.pictures.size());
        recorded_.pictures.push_back(std::move(picture));
    }
    return it->second.picture;
}

void DrawCallRecorder::Add(const DrawCall& call) { recorded_.calls.push_back(call); }

// Copies the arrays, which need only last as long as the caller's SDL call. Offsets are stored
// rather than pointers because the shared vectors move as they grow: with 8 vertices already kept,
// the next call's firstVertex is 8. Its indices stay unchanged, counted from its own first vertex.
void DrawCallRecorder::AddGeometry(DrawCall call, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                                   int indexCount) {
    call.firstVertex = recorded_.vertices.size();
    call.vertexCount = vertexCount;
    if (vertices && vertexCount > 0) recorded_.vertices.insert(recorded_.vertices.end(), vertices, vertices + vertexCount);
    call.firstIndex = recorded_.indices.size();
    // Without an index array the count is forced to 0, which Frame reads as a null array.
    call.indexCount = indices ? indexCount : 0;
    if (indices && indexCount > 0) recorded_.indices.insert(recorded_.indices.end(), indices, indices + indexCount);
    recorded_.calls.push_back(call);
}

void DrawCallRecorder::Presented() {
    // The present belongs to the frame it ends, so the end is noted after adding it: six draws and
    // a present give a first end of 7.
    recorded_.calls.push_back(Call(Op::Present));
    recorded_.frameEnds.push_back(recorded_.calls.size());
    // Runs last, when the frame is already complete in the recording.
    if (presented_) presented_();
}

// ---- The replay -----------------------------------------------------------------------------------------------

BareReplay::BareReplay(const Recording& recording, SDL_Renderer* renderer) : recording_(recording), renderer_(renderer) {
    // One entry per picture in the same order, null on failure, so that a call's texture index
    // fits both lists.
    for (const RecordedPicture& picture : recording.pictures) {
        SDL_Texture* texture = __real_SDL_CreateTextureFromSurface(renderer, picture.pixels.get());
        // Set once here, as no recorded kind of call changes the scale mode.
        if (texture) SDL_SetTextureScaleMode(texture, picture.scale);
        else ready_ = false;
        textures_.push_back(texture);
    }
    // Some calls lost their texture, so a replay would not do the same work as the recorded
    // program.
    if (recording.unknownTextures > 0) ready_ = false;
    if (ready_) Rewind();
}

// A texture that could not be made left a null entry, which is skipped.
BareReplay::~BareReplay() {
    for (SDL_Texture* texture : textures_)
        if (texture) __real_SDL_DestroyTexture(texture);
}

// Puts the renderer and the textures back to their state at the start of the recording. Needed
// before the first frame is played again, because the frames change colours, blend modes and
// clipping as they go.
void BareReplay::Rewind() {
    for (std::size_t i = 0; i < textures_.size(); ++i) {
        const RecordedPicture& picture = recording_.pictures[i];
        __real_SDL_SetTextureBlendMode(textures_[i], picture.blend);
        __real_SDL_SetTextureColorMod(textures_[i], picture.mod.r, picture.mod.g, picture.mod.b);
        __real_SDL_SetTextureAlphaMod(textures_[i], picture.mod.a);
    }
    const SDL_Color& c = recording_.drawColor;
    __real_SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    __real_SDL_SetRenderDrawBlendMode(renderer_, recording_.drawBlend);
    // A null rectangle switches clipping off.
    __real_SDL_RenderSetClipRect(renderer_, recording_.clipped ? &recording_.clip : nullptr);
}

// Plays one recorded frame; index must be below the number of frame ends. With ends 7 and 12,
// Frame(1) plays calls 7 to 11. A frame can depend on state left by the one before, so they are to
// be played in order after Rewind.
void BareReplay::Frame(std::size_t index) {
    const std::size_t first = index == 0 ? 0 : recording_.frameEnds[index - 1];
    const std::size_t end = recording_.frameEnds[index];
    SDL_Renderer* const r = renderer_;
    for (std::size_t i = first; i < end; ++i) {
        const DrawCall& call = recording_.calls[i];
        // -1 stands for no texture.
        SDL_Texture* const texture = call.texture < 0 ? nullptr : textures_[static_cast<std::size_t>(call.texture)];
        switch (call.op) {
            case Op::DrawColor: __real_SDL_SetRenderDrawColor(r, call.color.r, call.color.g, call.color.b, call.color.a); break;
            case Op::DrawBlend: __real_SDL_SetRenderDrawBlendMode(r, call.blend); break;
            case Op::Clear: __real_SDL_RenderClear(r); break;
            case Op::FillRect: __real_SDL_RenderFillRect(r, call.hasRect ? &call.rect : nullptr); break;
            case Op::FillRectF: __real_SDL_RenderFillRectF(r, call.hasRect ? &call.frect : nullptr); break;
            case Op::Copy:
                __real_SDL_RenderCopyExF(r, texture, call.hasSource ? &call.rect : nullptr,
                                         call.hasDestination ? &call.frect : nullptr, call.angle,
                                         call.hasCenter ? &call.center : nullptr, call.flip);
                break;
            case Op::Geometry:
                // The pointer starts at this call's own vertices, which is what its indices count
                // from. A null index array makes SDL take the vertices in order.
                __real_SDL_RenderGeometry(r, texture, recording_.vertices.data() + call.firstVertex, call.vertexCount,
                                          call.indexCount ? recording_.indices.data() + call.firstIndex : nullptr,
                                          call.indexCount);
                break;
            case Op::Clip: __real_SDL_RenderSetClipRect(r, call.hasRect ? &call.rect : nullptr); break;
            case Op::TextureBlend: __real_SDL_SetTextureBlendMode(texture, call.blend); break;
            case Op::TextureColor: __real_SDL_SetTextureColorMod(texture, call.color.r, call.color.g, call.color.b); break;
            case Op::TextureAlpha: __real_SDL_SetTextureAlphaMod(texture, call.color.a); break;
            case Op::LogicalSize: __real_SDL_RenderSetLogicalSize(r, call.rect.w, call.rect.h); break;
            case Op::Flush: __real_SDL_RenderFlush(r); break;
            case Op::Present: __real_SDL_RenderPresent(r); break;
        }
    }
}

}  // namespace benchsupport

// ---- The wrapped calls ----------------------------------------------------------------------------------------
// Each passes the call on to SDL; while recording, calls on the watched renderer (and on its textures) are kept.

using benchsupport::DrawCall;
using benchsupport::DrawCallRecorder;

namespace {

// The recorder when it keeps calls made on `renderer`, else null.
DrawCallRecorder* Keeping(SDL_Renderer* renderer) {
    DrawCallRecorder* recorder = DrawCallRecorder::Active();
    return recorder && recorder->Watches(renderer) ? recorder : nullptr;
}

// These calls name no renderer to compare, so while recording they are kept for whichever texture
// they change.
DrawCallRecorder* KeepingTexture() {
    DrawCallRecorder* recorder = DrawCallRecorder::Active();
    return recorder && recorder->IsRecording() ? recorder : nullptr;
}

}  // namespace

// SDL goes first because the new texture's address is the key. The recorder is told even when it
// is not recording, and it ignores a failed creation.
SDL_Texture* __wrap_SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Texture* texture = __real_SDL_CreateTextureFromSurface(renderer, surface);
    if (DrawCallRecorder* recorder = DrawCallRecorder::Active()) recorder->Made(texture, surface);
    return texture;
}

void __wrap_SDL_DestroyTexture(SDL_Texture* texture) {
    // Forgotten before SDL frees it, while the address still belongs to this texture.
    if (DrawCallRecorder* recorder = DrawCallRecorder::Active()) recorder->Destroyed(texture);
    __real_SDL_DestroyTexture(texture);
}

int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    // Kept before SDL runs it and whatever SDL returns, as in the other drawing wrappers.
    if (DrawCallRecorder* recorder = Keeping(renderer)) {
        DrawCall call = Call(Op::DrawColor);
        call.color = {r, g, b, a};
        recorder->Add(call);
    }
    return __real_SDL_SetRenderDrawColor(renderer, r, g, b, a);
}

int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode blend) {
    if (DrawCallRecorder* recorder = Keeping(renderer)) {
        DrawCall call = Call(Op::DrawBlend);
        call.blend = blend;
        recorder->Add(call);
    }
    return __real_SDL_SetRenderDrawBlendMode(renderer, blend);
}

int __wrap_SDL_RenderClear(SDL_Renderer* renderer) {
    if (DrawCallRecorder* recorder = Keeping(renderer)) recorder->Add(Call(Op::Clear));
    return __real_SDL_RenderClear(renderer);
}

int __wrap_SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
    if (DrawCallRecorder* recorder = Keeping(renderer)) {
        DrawCall call = Call(Op::FillRect);
        // SDL takes a null rectangle as the whole target, which differs from an empty one, so the
        // flag records which of them was passed.
        call.hasRect = rect != nullptr;
        if (rect) call.rect = *rect;
        recorder->Add(call);
    }
    return __real_SDL_RenderFillRect(renderer, rect);
}

int __wrap_SDL_RenderFillRectF(SDL_Renderer* renderer, const SDL_FRect* rect) {
    if (DrawCallRecorder* recorder = Keeping(renderer)) {
        DrawCall call = Call(Op::FillRectF);
        call.hasRect = rect != nullptr;
        if (rect) call.frect = *rect;
        recorder->Add(call);
    }
    return __real_SDL_RenderFillRectF(renderer, rect);
}

// Source, destination and center may each be null, meaning the whole texture, the whole target and
// the middle of the destination. Each has a flag of its own, so the replay passes null in just the
// same places.
int __wrap_SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                             const SDL_FRect* destination, double angle, const SDL_FPoint* center,
                             SDL_RendererFlip flip) {
    if (DrawCallRecorder* recorder = Keeping(renderer)) {
        DrawCall call = Call(Op::Copy);
        call.texture = recorder->Picture(texture);
        call.hasSource = source != nullptr;
        if (source) call.rect = *source;
        call.hasDestination = destination != nullptr;
        if (destination) call.frect = *destination;
        call.angle = angle;
        call.hasCenter = center != nullptr;
        if (center) call.center = *center;
        call.flip = flip;
        recorder->Add(call);
    }
    return __real_SDL_RenderCopyExF(renderer, texture, source, destination, angle, center, flip);
}

int __wrap_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                              int vertexCount, const int* indices, int indexCount) {
    if (DrawCallRecorder* recorder = Keeping(renderer)) {
        DrawCall call = Call(Op::Geometry);
        // Geometry without a texture is drawn from its vertex colours alone, and -1 carries that
        // to the replay.
        call.texture = recorder->Picture(texture);
        recorder->AddGeometry(call, vertices, vertexCount, indices, indexCount);
    }
    return __real_SDL_RenderGeometry(renderer, texture, vertices, vertexCount, indices, indexCount);
}

int __wrap_SDL_RenderSetClipRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
    if (DrawCallRecorder* recorder = Keeping(renderer)) {
        DrawCall call = Call(Op::Clip);
        // Null turns clipping off, while an empty rectangle is still passed on as a rectangle.
        call.hasRect = rect != nullptr;
        if (rect) call.rect = *rect;
        recorder->Add(call);
    }
    return __real_SDL_RenderSetClipRect(renderer, rect);
}

int __wrap_SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode blend) {
    if (DrawCallRecorder* recorder = KeepingTexture()) {
        DrawCall call = Call(Op::TextureBlend);
        // Must come before SDL changes the mode, or the picture would be registered with the new
        // value as its starting one.
        call.texture = recorder->Picture(texture);
        call.blend = blend;
        recorder->Add(call);
    }
    return __real_SDL_SetTextureBlendMode(texture, blend);
}

int __wrap_SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b) {
    if (DrawCallRecorder* recorder = KeepingTexture()) {
        DrawCall call = Call(Op::TextureColor);
        call.texture = recorder->Picture(texture);
        // The 255 is filler; the replay passes on only red, green and blue.
        call.color = {r, g, b, 255};
        recorder->Add(call);
    }
    return __real_SDL_SetTextureColorMod(texture, r, g, b);
}

int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 a) {
    if (DrawCallRecorder* recorder = KeepingTexture()) {
        DrawCall call = Call(Op::TextureAlpha);
        call.texture = recorder->Picture(texture);
        // Here only the alpha counts, and the colour is filler.
        call.color = {255, 255, 255, a};
        recorder->Add(call);
    }
    return __real_SDL_SetTextureAlphaMod(texture, a);
}

int __wrap_SDL_RenderSetLogicalSize(SDL_Renderer* renderer, int w, int h) {
    if (DrawCallRecorder* recorder = Keeping(renderer)) {
        DrawCall call = Call(Op::LogicalSize);
        // The size travels in the width and height of the rectangle, as DrawCall is shared by all
        // kinds of call.
        call.rect = {0, 0, w, h};
        recorder->Add(call);
    }
    return __real_SDL_RenderSetLogicalSize(renderer, w, h);
}

int __wrap_SDL_RenderFlush(SDL_Renderer* renderer) {
    if (DrawCallRecorder* recorder = Keeping(renderer)) recorder->Add(Call(Op::Flush));
    return __real_SDL_RenderFlush(renderer);
}

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
    // SDL presents first, so the recorder's callback runs once the present is done.
    __real_SDL_RenderPresent(renderer);
    if (DrawCallRecorder* recorder = Keeping(renderer)) recorder->Presented();
}

// A texture the engine draws into (a picture scaled once to its drawn size): its pixels are read back as it is left,
// so the replay can make the same texture from them.
int __wrap_SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
    // Has to be read before the switch, because SDL_RenderReadPixels reads whichever target is
    // current.
    SDL_Texture* const leaving = SDL_GetRenderTarget(renderer);
    DrawCallRecorder* recorder = DrawCallRecorder::Active();
    // Null means that the default target is being left, and setting the same texture again leaves
    // nothing. Recording is not required, so a texture drawn before Start is known as well.
    if (recorder && leaving && leaving != texture) {
        int width = 0, height = 0;
        SDL_QueryTexture(leaving, nullptr, nullptr, &width, &height);
        if (SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
            // On a failed read the recorder is told nothing, so a texture it has not met before
            // stays unknown and is counted if drawn.
            if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels, pixels->pitch) == 0)
                recorder->Made(leaving, pixels);
            // Made keeps a duplicate, so this surface is done with.
            SDL_FreeSurface(pixels);
        }
    }
    return __real_SDL_SetRenderTarget(renderer, texture);
}
