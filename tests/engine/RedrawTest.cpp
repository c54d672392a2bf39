// Frames that draw again only what changed: the same scene drawn whole every frame and drawn in parts must show
// the same pixels after each change, and a frame where nothing changed draws nothing.
#include "UiTestSupport.h"

#include "engine/render/Sprite.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace engine;
using namespace uitest;

namespace {

// A picture whose every pixel differs from its neighbours (so a part drawn a pixel off would show), opaque or
// with alpha falling from left to right.
std::shared_ptr<const Sprite> PatternSprite(int width, int height, bool opaque, const char* name) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            const Uint32 a = opaque ? 255u : static_cast<Uint32>(255 - x * 200 / width);
            row[x] = a << 24 | static_cast<Uint32>((x * 37) & 255) << 16 | static_cast<Uint32>((y * 53) & 255) << 8 |
                     static_cast<Uint32>((x * y) & 255);
        }
    }
    return Sprite::FromTexture(std::make_shared<Texture>(surface, name));
}

// One scene on one host: a full-screen picture, a picture stretched unevenly under the way of a moving one
// (itself stretched), a text, a box.
struct Scene {
    explicit Scene(bool partial) : ui(partial) {
        Node* canvas = ui.MakeCanvas("Canvas");
        background = ui.MakeBox(canvas, "Background", {0, 0, 1080, 1920}, Color::White());
        background->SetSprite(PatternSprite(1080, 1920, true, "background"));
        ui.MakeBox(canvas, "Panel", {300, 250, 500, 300}, Color::White())->SetSprite(PatternSprite(150, 100, false, "panel"));
        mover = ui.MakeBox(canvas, "Mover", {100, 300, 333, 211}, Color::White());
        mover->SetSprite(PatternSprite(97, 61, false, "mover"));
        box = ui.MakeBox(canvas, "Box", {600, 1500, 120, 90}, {0.2f, 0.4f, 0.9f, 0.6f});
        Node* label = canvas->CreateChild("Label");
        label->Transform().sizeDelta = {500, 120};
        text = label->AddComponent<Text>();
        text->SetFontSize(60);
        text->SetText("12");
    }
    const RedrawPlan& Plan() { return UiSystem::Of(ui.GetEngine()).Renderer().LastPlan(); }

    HeadlessUi ui;
    Image* background = nullptr;
    Image* mover = nullptr;
    Image* box = nullptr;
    Text* text = nullptr;
};

int DifferentPixels(SDL_Surface* a, SDL_Surface* b) {
    int count = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
        const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
        for (int x = 0; x < a->w; ++x) count += ra[x] != rb[x];
    }
    return count;
}

}  // namespace

TEST(Redraw, APartDrawnAgainShowsWhatAWholeFrameShows) {
    Scene whole(false), part(true);
    ASSERT_TRUE(whole.ui.IsOpen() && part.ui.IsOpen());
    using Kind = RedrawPlan::Kind;
    struct Change {
        const char* what;
        std::function<void(Scene&)> apply;
        Kind expected;  // Nothing: a step under a pixel, left on the screen until the steps add up
    };
    const Change changes[] = {
        {"a move under a pixel", [](Scene& s) { s.mover->GetNode().Transform().anchoredPosition.x += 0.37f; }, Kind::Nothing},
        {"another, a pixel in all", [](Scene& s) { s.mover->GetNode().Transform().anchoredPosition.x += 0.7f; }, Kind::Part},
        {"a long move over a stretched picture",
         [](Scene& s) { s.mover->GetNode().Transform().anchoredPosition = {412.6f, 403.3f}; }, Kind::Part},
        {"a scale", [](Scene& s) { s.mover->GetNode().Transform().localScale = {1.07f, 1.07f, 1.0f}; }, Kind::Part},
        {"a rotation", [](Scene& s) { s.mover->GetNode().Transform().localRotation = 7.5f; }, Kind::Part},
        {"a colour", [](Scene& s) { s.box->SetColor({0.9f, 0.1f, 0.1f, 0.8f}); }, Kind::Part},
        {"a text", [](Scene& s) { s.text->SetText("345"); }, Kind::Part},
        {"a hidden picture", [](Scene& s) { s.box->GetNode().SetActive(false); }, Kind::Part},
        {"an order", [](Scene& s) { s.mover->GetNode().SetSiblingIndex(1); }, Kind::Part},
        {"the background", [](Scene& s) { s.background->SetColor({0.5f, 0.5f, 0.5f, 1.0f}); }, Kind::Whole},
    };
    for (Scene* scene : {&whole, &part}) scene->ui.GetHost().Step();
    for (const Change& change : changes) {
        for (Scene* scene : {&whole, &part}) {
            change.apply(*scene);
            scene->ui.GetHost().Step();
        }
        const RedrawPlan& plan = part.Plan();
        EXPECT_EQ(plan.kind, change.expected) << change.what;
        if (change.expected == Kind::Nothing) continue;
        EXPECT_EQ(DifferentPixels(whole.ui.GetHost().Canvas(), part.ui.GetHost().Canvas()), 0) << change.what;
        if (change.expected == Kind::Part) {
            EXPECT_LT(plan.width * plan.height, 1080 * 1920 / 2) << change.what;
        }
        // The same frame again: nothing to draw.
        part.ui.GetHost().Step();
        EXPECT_EQ(part.Plan().kind, Kind::Nothing) << change.what;
    }
    // Whole frames are never planned.
    EXPECT_EQ(whole.Plan().kind, Kind::Whole);
}

TEST(Redraw, AStepIsMeasuredInThePixelsOfTheOutput) {
    // Drawn at half the design's size (as a window half as large is): a design pixel is half a pixel on it.
    Scene scene(true);
    ASSERT_TRUE(scene.ui.IsOpen());
    SDL_Renderer* renderer = scene.ui.GetHost().Renderer();
    ASSERT_EQ(SDL_RenderSetScale(renderer, 0.5f, 0.5f), 0);
    scene.ui.GetHost().Step();
    scene.ui.GetHost().Step();
    float& x = scene.mover->GetNode().Transform().anchoredPosition.x;
    x += 1.5f;
    scene.ui.GetHost().Step();
    EXPECT_EQ(scene.Plan().kind, RedrawPlan::Kind::Nothing) << "three quarters of an output pixel";
    EXPECT_FLOAT_EQ(scene.Plan().step, 0.75f);
    x += 1.0f;
    scene.ui.GetHost().Step();
    EXPECT_EQ(scene.Plan().kind, RedrawPlan::Kind::Part) << "the steps add up to more than an output pixel";
    EXPECT_FLOAT_EQ(scene.Plan().step, 1.25f);
}

TEST(Redraw, APartDrawnAtHalfSizeShowsWhatAWholeFrameShows) {
    // At half size the full-screen background is shrunk by two (drawn from a copy at its drawn size) and the
    // moving picture is stretched unevenly: a part drawn again over them matches a whole frame.
    Scene whole(false), part(true);
    ASSERT_TRUE(whole.ui.IsOpen() && part.ui.IsOpen());
    for (Scene* scene : {&whole, &part}) {
        ASSERT_EQ(SDL_RenderSetScale(scene->ui.GetHost().Renderer(), 0.5f, 0.5f), 0);
        scene->ui.GetHost().Step();
    }
    const std::function<void(Scene&)> changes[] = {
        [](Scene& s) { s.mover->GetNode().Transform().anchoredPosition.x += 3.3f; },
        [](Scene& s) { s.mover->GetNode().Transform().localScale = {1.07f, 1.07f, 1.0f}; },
        [](Scene& s) { s.text->SetText("345"); },
    };
    for (const auto& change : changes) {
        for (Scene* scene : {&whole, &part}) {
            change(*scene);
            scene->ui.GetHost().Step();
        }
        EXPECT_EQ(part.Plan().kind, RedrawPlan::Kind::Part);
        EXPECT_EQ(DifferentPixels(whole.ui.GetHost().Canvas(), part.ui.GetHost().Canvas()), 0);
    }
}

TEST(Redraw, AScreenshotGetsAWholeFrame) {
    Scene scene(true);
    ASSERT_TRUE(scene.ui.IsOpen());
    scene.ui.GetHost().Step();
    scene.ui.GetHost().Step();
    ASSERT_EQ(scene.Plan().kind, RedrawPlan::Kind::Nothing);
    const std::filesystem::path shot = std::filesystem::path(::testing::TempDir()) / "redraw_shot.png";
    bool written = false;
    UiSystem::Of(scene.ui.GetEngine()).Renderer().RequestScreenshot(shot, [&](bool ok) { written = ok; });
    scene.ui.GetHost().Step();
    EXPECT_TRUE(written);
    EXPECT_EQ(scene.Plan().kind, RedrawPlan::Kind::Whole);
    std::filesystem::remove(shot);
}

// Two pictures far apart that move: two areas, each around where one of them was and is now (not one around
// both), and the picture is what a whole frame shows.
TEST(Redraw, ThingsApartAreDrawnAgainAsAreasOfTheirOwn) {
    Scene whole(false), part(true);
    ASSERT_TRUE(whole.ui.IsOpen() && part.ui.IsOpen());
    for (Scene* scene : {&whole, &part}) scene->ui.GetHost().Step();
    for (Scene* scene : {&whole, &part}) {
        scene->box->GetNode().Transform().anchoredPosition.x += 7.0f;
        scene->text->SetText("7");
        scene->ui.GetHost().Step();
    }
    const RedrawPlan& plan = part.Plan();
    ASSERT_EQ(plan.kind, RedrawPlan::Kind::Part);
    ASSERT_EQ(plan.areaCount, 2);
    EXPECT_EQ(DifferentPixels(whole.ui.GetHost().Canvas(), part.ui.GetHost().Canvas()), 0);
    // The box is 120 × 90 with its lower-left corner at (600, 1500), y up: top-left (600, 330). It moved 7 to
    // the right; its area spans both places.
    const SDL_Rect boxBefore{600, 1920 - 1500 - 90, 120, 90};
    bool boxFound = false;
    long pixels = 0;
    for (int i = 0; i < plan.areaCount; ++i) {
        const RedrawPlan::Area& a = plan.areas[static_cast<std::size_t>(i)];
        pixels += static_cast<long>(a.width) * a.height;
        const SDL_Rect area{a.x, a.y, a.width, a.height};
        SDL_Rect seen{};
        if (!SDL_IntersectRect(&area, &boxBefore, &seen)) continue;
        boxFound = true;
        EXPECT_LE(a.width, 120 + 7 + 2) << "the box's area holds the box, before and after";
        EXPECT_GE(a.width, 120 + 7);
        EXPECT_GE(a.height, 90);
    }
    EXPECT_TRUE(boxFound);
    EXPECT_LT(pixels, plan.width * plan.height / 4) << "far less than one rectangle around both";
}

namespace {

// A picture stretched unevenly and tinted, at a place between pixels, over a background: drawn from the copy
// scaled to its size beforehand, it shows what SDL's own stretched copy shows; and a box that moves over it
// draws again around the box, not the whole picture, and what a whole frame shows. `logical`: the renderer
// scales a design of that size to the canvas (as a window does), 0 for none.
void CheckStretchedPicture(int logical) {
    const Rect at{100.5f, 300.25f, 333.75f, 211.5f};
    const Color tint{1.0f, 0.6f, 0.2f, 0.8f};
    HeadlessUi whole(false), part(true);
    ASSERT_TRUE(whole.IsOpen() && part.IsOpen());
    Image* boxes[2] = {};
    for (HeadlessUi* ui : {&whole, &part}) {
        Node* canvas = ui->MakeCanvas("Canvas");
        ui->MakeBox(canvas, "Background", {0, 0, 1080, 1920}, Color::White())
            ->SetSprite(PatternSprite(1080, 1920, true, "background"));
        ui->MakeBox(canvas, "Stretched", at, tint)->SetSprite(PatternSprite(97, 61, false, "stretched"));
        boxes[ui == &part] = ui->MakeBox(canvas, "Box", {150, 330, 30, 20}, {0.2f, 0.4f, 0.9f, 0.6f});
        boxes[ui == &part]->GetNode().SetActive(false);
        if (logical > 0) SDL_RenderSetLogicalSize(ui->GetHost().Renderer(), logical, logical * 16 / 9);
        ui->GetHost().Step();
    }

    // The same picture as SDL draws it, on a surface like the host's.
    SDL_Surface* canvas = whole.GetHost().Canvas();
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, canvas->w, canvas->h, 32, canvas->format->format);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(expected);
    ASSERT_NE(renderer, nullptr);
    if (logical > 0) SDL_RenderSetLogicalSize(renderer, logical, logical * 16 / 9);
    const std::shared_ptr<const Sprite> background = PatternSprite(1080, 1920, true, "background");
    const std::shared_ptr<const Sprite> stretched = PatternSprite(97, 61, false, "stretched");
    SDL_Texture* under = SDL_CreateTextureFromSurface(renderer, background->texture->Surface());
    SDL_Texture* over = SDL_CreateTextureFromSurface(renderer, stretched->texture->Surface());
    SDL_SetTextureBlendMode(under, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(over, SDL_BLENDMODE_BLEND);
    const auto byte = [](float v) { return static_cast<Uint8>(std::lround(v * 255.0f)); };
    SDL_SetTextureColorMod(over, byte(tint.r), byte(tint.g), byte(tint.b));
    SDL_SetTextureAlphaMod(over, byte(tint.a));
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);  // the host's bars
    SDL_RenderClear(renderer);
    const SDL_Rect all{0, 0, 1080, 1920};
    SDL_RenderCopy(renderer, under, nullptr, &all);
    const SDL_FRect dst{at.x, 1920.0f - at.y - at.height, at.width, at.height};
    SDL_RenderCopyF(renderer, over, nullptr, &dst);
    SDL_RenderPresent(renderer);
    EXPECT_EQ(DifferentPixels(canvas, expected), 0);
    SDL_DestroyTexture(under);
    SDL_DestroyTexture(over);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(expected);

    // A box shown, then moved across the stretched picture's edge.
    using Kind = RedrawPlan::Kind;
    const std::function<void(Image&)> changes[] = {
        [](Image& box) { box.GetNode().SetActive(true); },
        [](Image& box) { box.GetNode().Transform().anchoredPosition = {87.3f, 452.6f}; },
    };
    for (const auto& change : changes) {
        for (HeadlessUi* ui : {&whole, &part}) {
            change(*boxes[ui == &part]);
            ui->GetHost().Step();
        }
        const RedrawPlan& plan = UiSystem::Of(part.GetEngine()).Renderer().LastPlan();
        ASSERT_EQ(plan.kind, Kind::Part);
        EXPECT_LT(plan.width * plan.height, 100 * 200) << "around the box, not the whole picture";
        EXPECT_EQ(DifferentPixels(whole.GetHost().Canvas(), part.GetHost().Canvas()), 0);
    }
}

}  // namespace

// Scaled smoothly (as in a window) and not (headless); drawn at the design's size, or scaled to a canvas of
// another (a half, as the window of the benchmark, and three quarters).
TEST(Redraw, AStretchedPictureLooksAsSdlStretchesItAndIsCutExactly) {
    for (const char* quality : {"nearest", "linear"})
        for (const int logical : {0, 2160, 1440}) {
            SCOPED_TRACE(std::string(quality) + ", logical width " + std::to_string(logical));
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
            CheckStretchedPicture(logical);
        }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}
