/*
 * Copies what a renderer has drawn into a surface of its own and encodes that as a PNG file. The
 * read goes through two surfaces, a large one SDL writes into and one cut to the viewport that is
 * handed on. SaveScreenshot chains the read, the write and the release of the surface.
 * ScheduleScreenshot reads nothing itself: it installs a frame hook that waits for its time, then
 * passes the path and callback to the UI renderer as a request.
 */
#include "engine/render/Screenshot.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace engine {

SDL_Surface* ReadRendererPixels(SDL_Renderer* renderer) {
    if (!renderer) {
        Log::Error("screenshot: no renderer");
        return nullptr;
    }
    // With a logical size SDL reads the letterboxed viewport, in window pixels.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    // The viewport is in logical units and the scale turns it into output pixels, rounded to the
    // nearest: 1281 units at a scale of 0.5 make 640.5, so 641 pixels.
    const int width = static_cast<int>(static_cast<float>(viewport.w) * scaleX + 0.5f);
    const int height = static_cast<int>(static_cast<float>(viewport.h) * scaleY + 0.5f);
    if (width <= 0 || height <= 0) {
        Log::Error("screenshot: the renderer has no output");
        return nullptr;
    }
    // SDL rounds the scaled viewport its own way: read into a buffer as large as the whole output, so a pixel
    // more than this reckoning can never write past it, then keep the viewport's part.
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) {
        Log::Error(std::string("screenshot: ") + SDL_GetError());
        return nullptr;
    }
    // The larger of the two sizes is taken because the rounded viewport can exceed the output by a
    // pixel, and the row copy below reads width by height pixels from this buffer.
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, std::max(outputWidth, width), std::max(outputHeight, height),
                                                        32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* surface = whole ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    // Covers either surface failing: SDL_FreeSurface accepts null, so `whole` can be freed without
    // a test.
    if (!surface) {
        Log::Error(std::string("screenshot: ") + SDL_GetError());
        SDL_FreeSurface(whole);
        return nullptr;
    }
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, whole->pixels, whole->pitch) != 0) {
        Log::Error(std::string("screenshot: cannot read the pixels: ") + SDL_GetError());
        SDL_FreeSurface(whole);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // Copied row by row because the two surfaces may differ in width and so in pitch; an ARGB8888
    // pixel takes four bytes.
    for (int row = 0; row < height; ++row)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + row * surface->pitch,
                    static_cast<const std::uint8_t*>(whole->pixels) + row * whole->pitch, static_cast<std::size_t>(width) * 4);
    SDL_FreeSurface(whole);
    return surface;
}

bool SaveSurfacePng(SDL_Surface* surface, const std::filesystem::path& path) {
    if (!surface) return false;
    std::error_code error;
    // The error code keeps this call from throwing when a folder cannot be made; the PNG write
    // then fails and logs it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (IMG_SavePNG(surface, path.string().c_str()) != 0) {
        Log::Error("cannot write the screenshot " + path.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

bool SaveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& path) {
    SDL_Surface* surface = ReadRendererPixels(renderer);
    if (!surface) return false;
    const bool saved = SaveSurfacePng(surface, path);
    SDL_FreeSurface(surface);
    if (saved) Log::Info("screenshot written to " + path.string());
    return saved;
}

void ScheduleScreenshot(Engine& engine, double seconds, std::filesystem::path path, std::function<void(bool)> done) {
    // The hook needs its own id to remove itself, but the id is known after AddFrameHook returns.
    // The closure therefore shares a cell that is filled in afterwards.
    auto id = std::make_shared<FrameHookId>(0);
    // Checked in the Input phase, so the request is in place before this frame draws.
    *id = engine.AddFrameHook(FramePhase::Input, [&engine, id, seconds, path = std::move(path), done = std::move(done)] {
        // The small tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to
        // just under 1.0 and still count as one second.
        if (engine.UnscaledTime() + 1e-9 < seconds) {
            engine.KeepWorking();
            return;
        }
        UiSystem::Of(engine).Renderer().RequestScreenshot(path, done);
        // The hook goes once the request is made, so one call asks for one picture.
        engine.RemoveFrameHook(*id);
    });
}

}  // namespace engine
