#pragma once
// Draws the UI of one engine in its Render phase (after the layout has run): builds the draw list (see DrawList), and draws
// each graphic and particle system with its canvas-group alpha and its mask clip. Keeps the GPU copies of
// textures and the rasterised texts, so an unchanged frame uploads and rasterises nothing.

#include "engine/core/Math.h"
#include "engine/core/RedrawPlan.h"
#include "engine/render/DrawList.h"
#include "engine/render/GpuTextures.h"
#include "engine/render/RenderContext.h"

#include <SDL_rect.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct SDL_Renderer;


namespace engine {

class UiSystem;

class UiRenderer {
public:
    explicit UiRenderer(UiSystem& system);

    // Draws into `renderer` (the engine's, in the Render phase). Nothing without a renderer. In a frame the
    // engine plans as a part (see Plan), only that part is drawn again.
    void Render(SDL_Renderer* renderer);
    // Builds this frame's draw list and compares what it draws with the frame drawn last: nothing changed,
    // the part that did (what moved, where it was and where it is now), or the whole screen (the first frame,
    // a pending screenshot, or a change over most of it). Render then draws from the same list.
    RedrawPlan Plan(SDL_Renderer* renderer);
    // Drawn under the UI (a page colour), only when no opaque picture covers the whole screen; what lies
    // under such a picture is not drawn either.
    void SetBackdrop(std::function<void(SDL_Renderer*)> draw) { backdrop_ = std::move(draw); }
    // Writes a PNG of the next frame after the UI is drawn (before the host presents); `done` gets whether it
    // was written.
    void RequestScreenshot(std::filesystem::path path, std::function<void(bool)> done = {});
    bool ScreenshotPending() const { return !screenshots_.empty(); }

    const DrawList& LastDrawList() const { return drawList_; }
    GpuTextures& Textures() { return textures_; }
    TextRasterCache& Texts() { return texts_; }
    // What the last Plan answered.
    const RedrawPlan& LastPlan() const { return lastPlan_; }
    // Graphics and particle systems drawn in the last frame.
    std::size_t LastDrawCount() const { return lastDrawCount_; }

private:
    struct Screenshot {
        std::filesystem::path path;
        std::function<void(bool)> done;
    };

    UiSystem& system_;
    DrawList drawList_;
    GpuTextures textures_;
    TextRasterCache texts_;
    RenderContext context_{textures_, texts_};
    std::vector<Screenshot> screenshots_;
    // The last item of the draw list that paints every pixel of the screen opaquely, or -1.
    std::ptrdiff_t LastCoveringItem(Vector2 screen);

    // What the frame drawn last drew, call by call, each keyed also by the call before it (so a change of
    // order shows), sorted by key for comparing; and the frame number whose list Plan built.
    std::vector<DrawRecord> drawn_;
    std::vector<DrawRecord> planned_;
    std::vector<const DrawRecord*> gone_, came_;  // the calls only the screen has, only this frame has
    // When every call that came pairs with one that went (same node, same look): the largest step of a pair,
    // in pixels (its largest edge move); else −1.
    float LargestStep();
    // Where a call drawn in both frames paints opaquely, and its place in each.
    struct Cover {
        SDL_Rect rect;
        int oldOrder = 0, newOrder = 0;
    };
    std::vector<Cover> covers_;
    static SDL_Rect CoverOf(const DrawRecord& call);
    // Takes out of gone_ and came_ the calls wholly under a cover drawn after them; what shows of the others
    // goes to shown_.
    void DropHidden(int width, int height);
    std::vector<SDL_Rect> shown_;
    // The plan of a frame that changed: the areas of what went and came, or the whole screen.
    RedrawPlan PlanParts(int width, int height);
    void JoinAreas();
    std::vector<SDL_Rect> areas_;
    // The pixels each draw-list item of the planned frame touches (empty: none), in draw-list order.
    std::vector<SDL_Rect> itemBounds_;
    // The draw list drawn once, clipped to `area` (nullptr: all of it); with `bounded`, items outside it skipped.
    void DrawPass(SDL_Renderer* renderer, const SDL_Rect* area, std::ptrdiff_t cover, bool bounded);
    std::vector<bool> paired_;
    std::uint64_t plannedFrame_ = 0;
    bool planValid_ = false;
    RedrawPlan lastPlan_;

    std::function<void(SDL_Renderer*)> backdrop_;
    std::size_t lastDrawCount_ = 0;
    // Before a frame makes its copies: drops those of an old scene, or those not drawn for a while.
    void DropUnusedCopies(SDL_Renderer* renderer);
    std::uint64_t sceneClears_ = 0;  // the engine's count when the copies were last dropped for a new scene
    std::uint64_t lastSweep_ = 0;    // the engine frame of the last drop of idle copies
};

}  // namespace engine
