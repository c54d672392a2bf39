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

// Two rectangles drawn as one when that draws no more pixels than both apart (they overlap or touch), give or
// take what a pass over the draw list costs.
constexpr long kPassPixels = 48 * 48;

long Area(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The renderer's output pixels that any of `r` (design pixels) falls on, at its scale.
SDL_Rect ToOutput(const SDL_Rect& r, float scaleX, float scaleY) {
    const int x0 = static_cast<int>(std::floor(static_cast<float>(r.x) * scaleX));
    const int y0 = static_cast<int>(std::floor(static_cast<float>(r.y) * scaleY));
    const int x1 = static_cast<int>(std::ceil(static_cast<float>(r.x + r.w) * scaleX));
    const int y1 = static_cast<int>(std::ceil(static_cast<float>(r.y + r.h) * scaleY));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// What SDL makes of a clip given in design pixels: its place and its size each cut to whole output pixels.
SDL_Rect SdlClipPixels(const SDL_Rect& r, float scaleX, float scaleY) {
    const auto cut = [](int v, float scale) { return static_cast<int>(std::floor(static_cast<double>(v) * scale)); };
    return {cut(r.x, scaleX), cut(r.y, scaleY), cut(r.w, scaleX), cut(r.h, scaleY)};
}

// SDL cuts a clip's place and its size to whole output pixels each on its own (at a scale of 0.5 a clip at an odd
// x with an odd width loses its last column), and it keeps the clip in output pixels, scaled when set: set at a
// scale of 1, the clip is these pixels exactly.
void SetOutputClip(SDL_Renderer* renderer, const SDL_Rect& out, float scaleX, float scaleY) {
    if (scaleX == 1.0f && scaleY == 1.0f) {
        SDL_RenderSetClipRect(renderer, &out);
        return;
    }
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    SDL_RenderSetClipRect(renderer, &out);
    SDL_RenderSetScale(renderer, scaleX, scaleY);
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
    system_.GetEngine().KeepWorking();
}

void UiRenderer::DropUnusedCopies(SDL_Renderer* renderer) {
    const Engine& engine = system_.GetEngine();
    const std::uint64_t frame = engine.FrameCount();
    textures_.SweepScaled(frame);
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
    itemBounds_.assign(items.size(), SDL_Rect{0, 0, 0, 0});
    for (std::size_t index = cover < 0 ? 0 : static_cast<std::size_t>(cover); index < items.size(); ++index) {
        const DrawItem& item = items[index];
        const std::size_t first = planned_.size();
        context_.Place(*item.node, item.toScreen, item.rect, item.alpha, item.canvasScale);
        if (item.graphic) item.graphic->Render(context_);
        else if (item.particles) item.particles->Render(context_);
        // Where the item draws (its calls recorded below, clipped), for the areas of a part to pass it by.
        const auto noteBounds = [&] {
            SDL_Rect& bounds = itemBounds_[index];
            for (std::size_t i = first; i < planned_.size(); ++i) {
                const DrawRecord& call = planned_[i];
                if (call.x1 <= call.x0 || call.y1 <= call.y0) continue;
                const SDL_Rect r{call.x0, call.y0, call.x1 - call.x0, call.y1 - call.y0};
                bounds = bounds.w > 0 ? Union(bounds, r) : r;
            }
        };
        if (!item.hasClip) {
            noteBounds();
            continue;
        }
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
            const SDL_Rect covered = Intersect(CoverOf(call), clip);
            call.coverX0 = covered.x;
            call.coverY0 = covered.y;
            call.coverX1 = covered.x + covered.w;
            call.coverY1 = covered.y + covered.h;
        }
        noteBounds();
    }
    context_.Record(nullptr);
    for (std::size_t i = 0; i < planned_.size(); ++i) planned_[i].order = static_cast<int>(i);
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
        covers_.clear();
        std::size_t a = 0, b = 0;
        while (a < drawn_.size() || b < planned_.size()) {
            if (b == planned_.size() || (a < drawn_.size() && drawn_[a].key < planned_[b].key)) {
                gone_.push_back(&drawn_[a++]);
            } else if (a == drawn_.size() || planned_[b].key < drawn_[a].key) {
                came_.push_back(&planned_[b++]);
            } else {
                // Drawn in both frames: where it paints opaquely, a change drawn before it in either does not show.
                const SDL_Rect cover = CoverOf(planned_[b]);
                if (cover.w > 0 && cover.h > 0) covers_.push_back({cover, drawn_[a].order, planned_[b].order});
                ++a;
                ++b;
            }
        }
        const bool changed = !gone_.empty() || !came_.empty();
        DropHidden(width, height);
        // In output pixels: a step under one of them does not show (at a window half the design's size, two
        // design pixels).
        const float step = gone_.size() == came_.size() ? LargestStep() * context_.OutputScale() : -1.0f;
        if (gone_.empty() && came_.empty()) {
            // Nothing, or nothing that shows: every change lies under an opaque picture drawn over it.
            plan.kind = RedrawPlan::Kind::Nothing;
            plan.hidden = changed;
        } else if (step >= 0.0f && step < 1.0f) {
            // Pictures moved or grew by less than an output pixel since the screen last showed them: not drawn
            // until the steps add up to one, compared with what is on the screen meanwhile.
            plan.kind = RedrawPlan::Kind::Nothing;
            onScreen = false;
        } else {
            plan = PlanParts(width, height);
        }
        if (!(gone_.empty() && came_.empty())) plan.step = step;
    }
    // The scaled copies this frame's drawing needs; a frame that draws nothing makes none (slow motion checks
    // a frame time apart whether it has stepped a pixel yet, each time at a new size).
    if (plan.kind != RedrawPlan::Kind::Nothing && !context_.MakeRecordedCopies()) plan = RedrawPlan{};
    if (onScreen) drawn_.swap(planned_);
    lastPlan_ = plan;
    return plan;
}

RedrawPlan UiRenderer::PlanParts(int width, int height) {
    // What went and what came, each a rectangle; then joined where one pass draws them as cheaply as two, and
    // until there are few enough.
    areas_ = shown_;
    const SDL_Rect screen{0, 0, width, height};
    for (;;) {
        JoinAreas();
        // Copies scaled unevenly that an area would cut are taken in whole (see DrawRecord::uneven).
        bool grew = false;
        for (SDL_Rect& area : areas_)
            for (const DrawRecord& call : planned_) {
                if (!call.uneven) continue;
                const SDL_Rect whole{call.x0, call.y0, call.x1 - call.x0, call.y1 - call.y0};
                if (!Overlap(area, whole)) continue;
                const SDL_Rect joined = Intersect(Union(area, whole), screen);
                if (SDL_RectEquals(&joined, &area)) continue;
                area = joined;
                grew = true;
            }
        if (!grew) break;
    }
    RedrawPlan plan;
    plan.kind = RedrawPlan::Kind::Nothing;
    if (areas_.empty()) return plan;
    long pixels = 0;
    SDL_Rect bounds = areas_.front();
    for (const SDL_Rect& area : areas_) {
        pixels += Area(area);
        bounds = Union(bounds, area);
    }
    if (static_cast<double>(pixels) >= kWholeShare * width * height) return RedrawPlan{};
    plan.kind = RedrawPlan::Kind::Part;
    plan.x = bounds.x;
    plan.y = bounds.y;
    plan.width = bounds.w;
    plan.height = bounds.h;
    for (const SDL_Rect& area : areas_) plan.areas[static_cast<std::size_t>(plan.areaCount++)] = {area.x, area.y, area.w, area.h};
    return plan;
}

void UiRenderer::JoinAreas() {
    // Join any two that cost no more together; then, while too many, the two whose join adds the fewest pixels.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < areas_.size(); ++i)
            for (std::size_t j = i + 1; j < areas_.size(); ++j) {
                const SDL_Rect both = Union(areas_[i], areas_[j]);
                if (Area(both) > Area(areas_[i]) + Area(areas_[j]) + kPassPixels) continue;
                areas_[i] = both;
                areas_[j] = areas_.back();
                areas_.pop_back();
                joined = true;
                --j;
            }
    }
    while (areas_.size() > static_cast<std::size_t>(RedrawPlan::kMaxAreas)) {
        std::size_t bestI = 0, bestJ = 1;
        long best = -1;
        for (std::size_t i = 0; i < areas_.size(); ++i)
            for (std::size_t j = i + 1; j < areas_.size(); ++j) {
                const long added = Area(Union(areas_[i], areas_[j])) - Area(areas_[i]) - Area(areas_[j]);
                if (best < 0 || added < best) {
                    best = added;
                    bestI = i;
                    bestJ = j;
                }
            }
        areas_[bestI] = Union(areas_[bestI], areas_[bestJ]);
        areas_[bestJ] = areas_.back();
        areas_.pop_back();
    }
}

SDL_Rect UiRenderer::CoverOf(const DrawRecord& call) {
    return {call.coverX0, call.coverY0, std::max(0, call.coverX1 - call.coverX0), std::max(0, call.coverY1 - call.coverY0)};
}

void UiRenderer::DropHidden(int width, int height) {
    // What shows of each call that went or came: its rectangle on the screen less the covers drawn after it in
    // its own frame (wholly under one: none; one that takes a whole side off it: the rest).
    shown_.clear();
    const SDL_Rect screen{0, 0, width, height};
    const auto shows = [&](const DrawRecord& call, bool old) {
        SDL_Rect seen = Intersect({call.x0, call.y0, call.x1 - call.x0, call.y1 - call.y0}, screen);
        for (bool cut = true; cut && seen.w > 0 && seen.h > 0;) {
            cut = false;
            for (const Cover& cover : covers_) {
                if ((old ? cover.oldOrder : cover.newOrder) < call.order) continue;
                const SDL_Rect& c = cover.rect;
                const bool acrossX = c.x <= seen.x && c.x + c.w >= seen.x + seen.w;
                const bool acrossY = c.y <= seen.y && c.y + c.h >= seen.y + seen.h;
                if (!Overlap(c, seen) || (!acrossX && !acrossY)) continue;
                int x0 = seen.x, y0 = seen.y, x1 = seen.x + seen.w, y1 = seen.y + seen.h;
                if (acrossX && c.y <= y0) y0 = c.y + c.h;
                else if (acrossX && c.y + c.h >= y1) y1 = c.y;
                else if (acrossY && c.x <= x0) x0 = c.x + c.w;
                else if (acrossY && c.x + c.w >= x1) x1 = c.x;
                else continue;  // across the middle: two parts show
                seen = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
                cut = true;
                if (seen.w <= 0 || seen.h <= 0) break;
            }
        }
        if (seen.w <= 0 || seen.h <= 0) return false;
        shown_.push_back(seen);
        return true;
    };
    std::erase_if(gone_, [&](const DrawRecord* call) { return !shows(*call, true); });
    std::erase_if(came_, [&](const DrawRecord* call) { return !shows(*call, false); });
}

float UiRenderer::LargestStep() {
    // One to one: each call that came pairs with the nearest call that went of the same node and look.
    paired_.assign(gone_.size(), false);
    float largest = 0.0f;
    for (const DrawRecord* now : came_) {
        if (!now->rectangle) return -1.0f;
        std::size_t nearest = gone_.size();
        float nearestStep = 0.0f;
        for (std::size_t i = 0; i < gone_.size(); ++i) {
            const DrawRecord& before = *gone_[i];
            if (paired_[i] || before.who != now->who || before.look != now->look || !before.rectangle) continue;
            const float step = std::max({std::abs(before.left - now->left), std::abs(before.top - now->top),
                                         std::abs(before.right - now->right), std::abs(before.bottom - now->bottom)});
            if (nearest == gone_.size() || step < nearestStep) {
                nearest = i;
                nearestStep = step;
            }
        }
        if (nearest == gone_.size()) return -1.0f;
        paired_[nearest] = true;
        largest = std::max(largest, nearestStep);
    }
    return largest;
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
        itemBounds_.clear();
    }
    const bool planValid = planValid_;
    planValid_ = false;

    // A part: everything is drawn as before, clipped to each of its areas in turn (what lies wholly outside an
    // area is passed by).
    const RedrawPlan& redraw = engine.CurrentRedraw();
    const bool part = redraw.kind == RedrawPlan::Kind::Part && redraw.areaCount > 0;
    const bool bounded = part && planValid && itemBounds_.size() == drawList_.Items().size();
    const int passes = part ? redraw.areaCount : 1;
    const std::ptrdiff_t cover = LastCoveringItem(screen);
    lastDrawCount_ = 0;
    for (int pass = 0; pass < passes; ++pass) {
        const RedrawPlan::Area& a = redraw.areas[static_cast<std::size_t>(pass)];
        const SDL_Rect area{a.x, a.y, a.width, a.height};
        DrawPass(renderer, part ? &area : nullptr, cover, bounded);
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

void UiRenderer::DrawPass(SDL_Renderer* renderer, const SDL_Rect* area, std::ptrdiff_t cover, bool bounded) {
    const Vector2 screen = system_.ScreenSize();
    const bool part = area != nullptr;
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    const SDL_Rect areaOut = part ? ToOutput(*area, scaleX, scaleY) : SDL_Rect{};
    if (part) SetOutputClip(renderer, areaOut, scaleX, scaleY);
    RenderContext& context = context_;
    if (cover < 0 && backdrop_) backdrop_(renderer);
    bool clipping = false;
    SDL_Rect clip{};
    const auto& items = drawList_.Items();
    for (std::size_t index = cover < 0 ? 0 : static_cast<std::size_t>(cover); index < items.size(); ++index) {
        const DrawItem& item = items[index];
        // Passed by only when it falls on none of the area's output pixels: an output pixel holds more than one
        // design pixel when the window is smaller than the design.
        if (bounded && !Overlap(ToOutput(itemBounds_[index], scaleX, scaleY), areaOut)) continue;
        if (item.hasClip) {
            // In output pixels, the item's clip as a whole frame gets it, cut to the area.
            SDL_Rect wanted = SdlClipPixels(ToDrawRect(item.clip, screen.y), scaleX, scaleY);
            if (part) wanted = Intersect(wanted, areaOut);
            if (wanted.w <= 0 || wanted.h <= 0) continue;
            if (!clipping || !SDL_RectEquals(&wanted, &clip)) {
                clip = wanted;
                SetOutputClip(renderer, clip, scaleX, scaleY);
                clipping = true;
            }
        } else if (clipping) {
            if (part) SetOutputClip(renderer, areaOut, scaleX, scaleY);
            else SDL_RenderSetClipRect(renderer, nullptr);
            clipping = false;
        }
        context.Place(*item.node, item.toScreen, item.rect, item.alpha, item.canvasScale);
        if (item.graphic) item.graphic->Render(context);
        else if (item.particles) item.particles->Render(context);
        ++lastDrawCount_;
    }
    if (clipping || part) SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace engine
