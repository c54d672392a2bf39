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

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace engine {
namespace {

// In engine frames, drawn or not: a headless run that draws only now and then keeps no more than a window does.
constexpr std::uint64_t kSweepEvery = 120;     // frames between drops of unused GPU copies
constexpr std::uint64_t kUnusedFrames = 600;   // a copy not drawn for this long is dropped
// A changed part larger than this share of the screen is drawn as a whole frame (the same work, one present).
constexpr double kWholeShare = 0.6;

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
    return out;
}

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
        if (!textures_.Get(context_.Sdl(), texture, system_.GetEngine().FrameCount(), &opaque) || !opaque) continue;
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

void UiRenderer::DropUnusedCopies(SDL_Renderer* renderer) {
    const Engine& engine = system_.GetEngine();
    const std::uint64_t frame = engine.FrameCount();
    if (engine.SceneClears() != sceneClears_) {
        // A new scene: the old screen's pictures are seldom drawn again soon, and kept they would sit beside the
        // new screen's (two full-screen backgrounds at once). What the new frame draws is made again.
        sceneClears_ = engine.SceneClears();
        lastSweep_ = frame;
        textures_.Clear();
        texts_.Clear();
        return;
    }
    if (frame - lastSweep_ < kSweepEvery) return;
    lastSweep_ = frame;
    textures_.Sweep(renderer, frame, kUnusedFrames);
    texts_.Sweep(renderer, frame, kUnusedFrames);
}

RedrawPlan UiRenderer::Plan(SDL_Renderer* renderer) {
    planValid_ = false;
    if (!renderer) return {};
    Engine& engine = system_.GetEngine();
    const Vector2 screen = system_.ScreenSize();
    DropUnusedCopies(renderer);
    drawList_.Build(engine, screen);
    context_.BeginFrame(renderer, screen.y, engine.FrameCount());
    plannedFrame_ = engine.FrameCount();
    planValid_ = true;

    // This frame's calls, drawn nowhere: the backdrop (when seen) as one call over the whole screen.
    planned_.clear();
    const std::ptrdiff_t cover = LastCoveringItem(screen);
    const int width = static_cast<int>(std::ceil(screen.x)), height = static_cast<int>(std::ceil(screen.y));
    if (cover < 0 && backdrop_) {
        DrawRecord backdrop;
        backdrop.key = backdrop.look = 0x6261636bull;
        backdrop.x1 = width;
        backdrop.y1 = height;
        planned_.push_back(backdrop);
    }
    context_.Record(&planned_);
    const auto& items = drawList_.Items();
    for (std::size_t index = cover < 0 ? 0 : static_cast<std::size_t>(cover); index < items.size(); ++index) {
        const DrawItem& item = items[index];
        const std::size_t first = planned_.size();
        context_.Place(*item.node, item.toScreen, item.rect, item.alpha, item.canvasScale);
        if (item.graphic) item.graphic->Render(context_);
        else if (item.particles) item.particles->Render(context_);
        if (!item.hasClip) continue;
        const SDL_Rect clip = ToDrawRect(item.clip, screen.y);
        const std::uint64_t clipKey = static_cast<std::uint64_t>(clip.x) << 48 ^ static_cast<std::uint64_t>(clip.y) << 32 ^
                                      static_cast<std::uint64_t>(clip.w) << 16 ^ static_cast<std::uint64_t>(clip.h);
        for (std::size_t i = first; i < planned_.size(); ++i) {
            DrawRecord& call = planned_[i];
            const SDL_Rect seen = Intersect({call.x0, call.y0, call.x1 - call.x0, call.y1 - call.y0}, clip);
            call.key = call.key * 31 + clipKey;
            call.look = call.look * 31 + clipKey;
            call.x0 = seen.x;
            call.y0 = seen.y;
            call.x1 = seen.x + seen.w;
            call.y1 = seen.y + seen.h;
        }
    }
    context_.Record(nullptr);
    // Each call keyed also by who drew the one before it: a call that changed, appeared, went or moved in the
    // order shows as a key found in one frame and not the other (and a change of what its neighbour draws
    // does not).
    for (std::size_t i = planned_.size(); i-- > 1;) {
        planned_[i].key = (planned_[i].key ^ planned_[i - 1].who) * 1099511628211ull;
        planned_[i].look = (planned_[i].look ^ planned_[i - 1].who) * 1099511628211ull;
    }
    std::sort(planned_.begin(), planned_.end(), [](const DrawRecord& a, const DrawRecord& b) { return a.key < b.key; });

    RedrawPlan plan;
    bool onScreen = true;  // the screen will show this frame's calls
    if (!drawn_.empty() && screenshots_.empty()) {
        // Both lists are sorted by key: walk them together, keeping what only one of them has.
        gone_.clear();
        came_.clear();
        std::size_t a = 0, b = 0;
        while (a < drawn_.size() || b < planned_.size()) {
            if (b == planned_.size() || (a < drawn_.size() && drawn_[a].key < planned_[b].key)) {
                gone_.push_back(&drawn_[a++]);
            } else if (a == drawn_.size() || planned_[b].key < drawn_[a].key) {
                came_.push_back(&planned_[b++]);
            } else {
                ++a;
                ++b;
            }
        }
        if (gone_.empty() && came_.empty()) {
            plan.kind = RedrawPlan::Kind::Nothing;
        } else if (gone_.size() == came_.size() && AllStepsUnderAPixel()) {
            // Pictures moved or grew by less than a pixel since the screen last showed them: not drawn until
            // the steps add up to a pixel, compared with what is on the screen meanwhile.
            plan.kind = RedrawPlan::Kind::Nothing;
            onScreen = false;
        } else {
            int x0 = width, y0 = height, x1 = 0, y1 = 0;
            for (const auto* list : {&gone_, &came_})
                for (const DrawRecord* call : *list) {
                    if (call->x1 <= call->x0 || call->y1 <= call->y0) continue;
                    x0 = std::min(x0, call->x0);
                    y0 = std::min(y0, call->y0);
                    x1 = std::max(x1, call->x1);
                    y1 = std::max(y1, call->y1);
                }
            // Copies scaled unevenly that the part would cut are taken in whole (see DrawRecord::uneven).
            for (bool grew = true; grew;) {
                grew = false;
                for (const DrawRecord& call : planned_) {
                    if (!call.uneven || call.x1 <= x0 || call.x0 >= x1 || call.y1 <= y0 || call.y0 >= y1) continue;
                    if (call.x0 >= x0 && call.x1 <= x1 && call.y0 >= y0 && call.y1 <= y1) continue;
                    x0 = std::min(x0, call.x0);
                    y0 = std::min(y0, call.y0);
                    x1 = std::max(x1, call.x1);
                    y1 = std::max(y1, call.y1);
                    grew = true;
                }
            }
            x0 = std::max(x0, 0);
            y0 = std::max(y0, 0);
            x1 = std::min(x1, width);
            y1 = std::min(y1, height);
            if (x1 <= x0 || y1 <= y0) plan.kind = RedrawPlan::Kind::Nothing;
            else if (static_cast<double>(x1 - x0) * (y1 - y0) < kWholeShare * width * height)
                plan = {RedrawPlan::Kind::Part, x0, y0, x1 - x0, y1 - y0};
        }
    }
    if (onScreen) drawn_.swap(planned_);
    lastPlan_ = plan;
    return plan;
}

bool UiRenderer::AllStepsUnderAPixel() {
    // One to one: each call that went pairs with one call that came.
    paired_.assign(gone_.size(), false);
    for (const DrawRecord* now : came_) {
        if (!now->rectangle) return false;
        bool found = false;
        for (std::size_t i = 0; i < gone_.size() && !found; ++i) {
            const DrawRecord& before = *gone_[i];
            if (paired_[i] || before.who != now->who || before.look != now->look || !before.rectangle) continue;
            if (std::abs(before.left - now->left) >= 1.0f || std::abs(before.top - now->top) >= 1.0f ||
                std::abs(before.right - now->right) >= 1.0f || std::abs(before.bottom - now->bottom) >= 1.0f)
                continue;
            paired_[i] = true;
            found = true;
        }
        if (!found) return false;
    }
    return true;
}

void UiRenderer::Render(SDL_Renderer* renderer) {
    if (!renderer) return;
    Engine& engine = system_.GetEngine();
    const Vector2 screen = system_.ScreenSize();
    if (!planValid_ || plannedFrame_ != engine.FrameCount() || context_.Sdl() != renderer) {
        DropUnusedCopies(renderer);
        drawList_.Build(engine, screen);
        context_.BeginFrame(renderer, screen.y, engine.FrameCount());
        drawn_.clear();  // drawn without a plan: the next plan compares with nothing
    }
    planValid_ = false;

    // A part: everything is drawn as before, clipped to it.
    const RedrawPlan& redraw = engine.CurrentRedraw();
    const bool part = redraw.kind == RedrawPlan::Kind::Part;
    const SDL_Rect area{redraw.x, redraw.y, redraw.width, redraw.height};
    if (part) SDL_RenderSetClipRect(renderer, &area);

    RenderContext& context = context_;
    const std::ptrdiff_t cover = LastCoveringItem(screen);
    if (cover < 0 && backdrop_) backdrop_(renderer);
    bool clipping = false;
    SDL_Rect clip{};
    lastDrawCount_ = 0;
    const auto& items = drawList_.Items();
    for (std::size_t index = cover < 0 ? 0 : static_cast<std::size_t>(cover); index < items.size(); ++index) {
        const DrawItem& item = items[index];
        if (item.hasClip) {
            SDL_Rect wanted = ToDrawRect(item.clip, screen.y);
            if (part) wanted = Intersect(wanted, area);
            if (wanted.w <= 0 || wanted.h <= 0) continue;
            if (!clipping || !SDL_RectEquals(&wanted, &clip)) {
                clip = wanted;
                SDL_RenderSetClipRect(renderer, &clip);
                clipping = true;
            }
        } else if (clipping) {
            SDL_RenderSetClipRect(renderer, part ? &area : nullptr);
            clipping = false;
        }
        context.Place(*item.node, item.toScreen, item.rect, item.alpha, item.canvasScale);
        if (item.graphic) item.graphic->Render(context);
        else if (item.particles) item.particles->Render(context);
        ++lastDrawCount_;
    }
    if (clipping || part) SDL_RenderSetClipRect(renderer, nullptr);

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
