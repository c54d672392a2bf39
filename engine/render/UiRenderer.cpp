#include "engine/render/UiRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <cmath>

namespace engine {
namespace {

constexpr std::uint64_t kSweepEvery = 120;     // frames between drops of unused GPU copies
constexpr std::uint64_t kUnusedFrames = 600;   // a copy not drawn for this long is dropped

SDL_Rect ToDrawRect(Rect clip, float screenHeight) {
    const int x0 = static_cast<int>(std::floor(clip.xMin()));
    const int y0 = static_cast<int>(std::floor(screenHeight - clip.yMax()));
    const int x1 = static_cast<int>(std::ceil(clip.xMax()));
    const int y1 = static_cast<int>(std::ceil(screenHeight - clip.yMin()));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

UiRenderer::UiRenderer(UiSystem& system) : system_(system) {}

void UiRenderer::RequestScreenshot(std::filesystem::path path, std::function<void(bool)> done) {
    screenshots_.push_back({std::move(path), std::move(done)});
    system_.GetEngine().KeepAnimating();
}

void UiRenderer::Render(SDL_Renderer* renderer) {
    if (!renderer) return;
    ++frames_;
    Engine& engine = system_.GetEngine();
    const Vector2 screen = system_.ScreenSize();
    drawList_.Build(engine, screen);

    RenderContext& context = context_;
    context.BeginFrame(renderer, screen.y, frames_);
    bool clipping = false;
    SDL_Rect clip{};
    lastDrawCount_ = 0;
    for (const DrawItem& item : drawList_.Items()) {
        if (item.hasClip) {
            const SDL_Rect wanted = ToDrawRect(item.clip, screen.y);
            if (wanted.w <= 0 || wanted.h <= 0) continue;
            if (!clipping || !SDL_RectEquals(&wanted, &clip)) {
                clip = wanted;
                SDL_RenderSetClipRect(renderer, &clip);
                clipping = true;
            }
        } else if (clipping) {
            SDL_RenderSetClipRect(renderer, nullptr);
            clipping = false;
        }
        context.Place(*item.node, item.toScreen, item.rect, item.alpha, item.canvasScale);
        if (item.graphic) item.graphic->Render(context);
        else if (item.particles) item.particles->Render(context);
        ++lastDrawCount_;
    }
    if (clipping) SDL_RenderSetClipRect(renderer, nullptr);

    if (frames_ % kSweepEvery == 0) {
        textures_.Sweep(renderer, frames_, kUnusedFrames);
        texts_.Sweep(renderer, frames_, kUnusedFrames);
    }
    if (!screenshots_.empty()) {
        std::vector<Screenshot> pending;
        pending.swap(screenshots_);
        for (Screenshot& shot : pending) {
            const bool saved = SaveScreenshot(renderer, shot.path);
            if (shot.done) shot.done(saved);
        }
    }
}

}  // namespace engine
