#include "engine/render/UiRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <cmath>
#include <typeinfo>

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

std::ptrdiff_t UiRenderer::LastCoveringItem(Vector2 screen) {
    const auto& items = drawList_.Items();
    const auto full = [](float v) { return v * 255.0f >= 254.5f; };
    for (auto i = static_cast<std::ptrdiff_t>(items.size()) - 1; i >= 0; --i) {
        const DrawItem& item = items[static_cast<std::size_t>(i)];
        // Only a plain image: its own class, drawn whole, untinted, unfaded, unclipped, not rotated.
        if (!item.graphic || item.hasClip || !full(item.alpha) || typeid(*item.graphic) != typeid(Image)) continue;
        const auto& image = static_cast<const Image&>(*item.graphic);
        const bool whole = image.Type() == ImageType::Simple ||
                           (image.Type() == ImageType::Filled && image.FillAmount() >= 1.0f);
        if (!whole || image.PreserveAspect() || !item.toScreen.IsAxisAligned()) continue;
        const Color& c = image.GetColor();
        const Color& t = image.Tint();
        if (!full(c.r * t.r) || !full(c.g * t.g) || !full(c.b * t.b) || !full(c.a * t.a)) continue;
        const std::shared_ptr<const Sprite>& sprite = image.ActiveSprite();
        if (!sprite || !sprite->texture || sprite->texture->Width() <= 0 || sprite->rect.width < 1 ||
            sprite->rect.height < 1)
            continue;
        const Texture& texture =
            image.GetMaterial() == MaterialKind::Grey ? sprite->texture->Grey() : *sprite->texture;
        bool opaque = false;
        if (!textures_.Get(context_.Sdl(), texture, frames_, &opaque) || !opaque) continue;
        const Vector2 a = item.toScreen.Apply({item.rect.xMin(), item.rect.yMin()});
        const Vector2 b = item.toScreen.Apply({item.rect.xMax(), item.rect.yMax()});
        if (std::min(a.x, b.x) <= 0.0f && std::min(a.y, b.y) <= 0.0f && std::max(a.x, b.x) >= screen.x &&
            std::max(a.y, b.y) >= screen.y)
            return i;
    }
    return -1;
}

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
    const std::ptrdiff_t cover = LastCoveringItem(screen);
    if (cover < 0 && backdrop_) backdrop_(renderer);
    bool clipping = false;
    SDL_Rect clip{};
    lastDrawCount_ = 0;
    const auto& items = drawList_.Items();
    for (std::size_t index = cover < 0 ? 0 : static_cast<std::size_t>(cover); index < items.size(); ++index) {
        const DrawItem& item = items[index];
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
