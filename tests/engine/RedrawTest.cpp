// Frames that draw again only what changed: the same scene drawn whole every frame and drawn in parts must show
// the same pixels after each change, and a frame where nothing changed draws nothing.
#include "UiTestSupport.h"

#include "engine/render/Sprite.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/RectMask2D.h"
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

// A picture of one colour, as a dimming veil is made: a few pixels, stretched over the screen.
std::shared_ptr<const Sprite> OneColourSprite(Uint32 argb) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, argb);
    return Sprite::FromTexture(std::make_shared<Texture>(surface, "veil"));
}

// One scene on one host: a full-screen picture under a veil of one colour stretched from 16 pixels, a picture
// stretched unevenly under the way of a moving one (itself stretched), a text, a box.
struct Scene {
    explicit Scene(bool partial) : ui(partial) {
        Node* canvas = ui.MakeCanvas("Canvas");
        background = ui.MakeBox(canvas, "Background", {0, 0, 1080, 1920}, Color::White());
        background->SetSprite(PatternSprite(1080, 1920, true, "background"));
        // Stretched 120 times down the screen: a part less high than that holds under one of its pixels.
        ui.MakeBox(canvas, "Veil", {0, 0, 1080, 1920}, Color::White())->SetSprite(OneColourSprite(0x80301020));
        ui.MakeBox(canvas, "Panel", {300, 250, 500, 300}, Color::White())->SetSprite(PatternSprite(150, 100, false, "panel"));
        mover = ui.MakeBox(canvas, "Mover", {100, 300, 333, 211}, Color::White());
        mover->SetSprite(PatternSprite(97, 61, false, "mover"));
        box = ui.MakeBox(canvas, "Box", {600, 1500, 120, 90}, {0.2f, 0.4f, 0.9f, 0.6f});
        // Within one pixel row of the veil (rows of 120 screen pixels).
        dot = ui.MakeBox(canvas, "Dot", {300, 1450, 60, 50}, {0.9f, 0.8f, 0.1f, 1.0f});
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
    Image* dot = nullptr;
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
        {"a colour under less than a pixel of the veil", [](Scene& s) { s.dot->SetColor({0.1f, 0.8f, 0.3f, 1.0f}); },
         Kind::Part},
        {"a text", [](Scene& s) { s.text->SetText("345"); }, Kind::Part},
        {"a hidden picture", [](Scene& s) { s.box->GetNode().SetActive(false); }, Kind::Part},
        {"an order", [](Scene& s) { s.mover->GetNode().SetSiblingIndex(2); }, Kind::Part},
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

namespace {

// A panel with round corners (their pixels clear), `inside` its alpha elsewhere, and the pattern's colours.
std::shared_ptr<const Sprite> RoundPanelSprite(int width, int height, int radius, Uint32 inside) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            const int dx = std::max({radius - x, x - (width - 1 - radius), 0});
            const int dy = std::max({radius - y, y - (height - 1 - radius), 0});
            const Uint32 a = dx * dx + dy * dy > radius * radius ? 0u : inside;
            row[x] = a << 24 | static_cast<Uint32>((x * 41) & 255) << 16 | static_cast<Uint32>((y * 29) & 255) << 8 | 0x40u;
        }
    }
    return Sprite::FromTexture(std::make_shared<Texture>(surface, "round panel"));
}

// A small picture that moves (as a tween moves it, asking for frames) under a panel drawn over it.
struct CoveredScene {
    // `logical`: the renderer scales a design of that width to the canvas (as a window does), 0 for none.
    CoveredScene(bool partial, Uint32 panelAlpha, Vector2 moverAt, int logical) : ui(partial) {
        if (logical > 0) SDL_RenderSetLogicalSize(ui.GetHost().Renderer(), logical, logical * 16 / 9);
        Node* canvas = ui.MakeCanvas("Canvas");
        ui.MakeBox(canvas, "Background", {0, 0, 1080, 1920}, Color::White())
            ->SetSprite(PatternSprite(1080, 1920, true, "background"));
        mover = ui.MakeBox(canvas, "Mover", {moverAt.x, moverAt.y, 60, 40}, Color::White());
        mover->SetSprite(PatternSprite(45, 31, false, "mover"));
        // 500 × 300 from 150 × 100 with corners of 20: its largest opaque rectangle is 134 × 92 of it, 8 and 4
        // pixels in from the sides. Alpha 0: a plain opaque box instead, its edges between pixels.
        if (panelAlpha == 0) {
            ui.MakeBox(canvas, "Box", {300.6f, 250.7f, 499.5f, 299.4f}, {0.3f, 0.5f, 0.2f, 1.0f});
        } else {
            ui.MakeBox(canvas, "Panel", {300, 250, 500, 300}, Color::White())
                ->SetSprite(RoundPanelSprite(150, 100, 20, panelAlpha));
        }
        Engine& engine = ui.GetEngine();
        engine.AddFrameHook(FramePhase::Tweens, [&engine] { engine.KeepAnimating(); });
        ui.GetHost().Step();
        ui.GetHost().Step();
    }
    const RedrawPlan& Plan() { return UiSystem::Of(ui.GetEngine()).Renderer().LastPlan(); }

    HeadlessUi ui;
    Image* mover = nullptr;
};

}  // namespace

// A change wholly under an opaque picture drawn later draws nothing and asks no frame; under a translucent one it
// draws; one that sticks out from under it draws only what sticks out. Each frame shows what a whole frame shows.
TEST(Redraw, AChangeUnderAnOpaquePictureIsHidden) {
    struct Case {
        const char* what;
        Uint32 panelAlpha;
        Vector2 moverAt;  // lower-left corner, y up
        RedrawPlan::Kind expected;
        bool asksAFrame;
        int top;  // where what is drawn again begins, from the top (0: not checked)
    };
    const Case cases[] = {
        {"under the opaque middle", 255, {500, 350}, RedrawPlan::Kind::Nothing, false, 0},
        {"under a plain opaque box", 0, {500, 262}, RedrawPlan::Kind::Nothing, false, 0},
        {"under a translucent panel", 200, {500, 350}, RedrawPlan::Kind::Part, true, 0},
        {"under a round corner", 255, {290, 240}, RedrawPlan::Kind::Part, true, 0},
        // The mover spans 1640..1680 from the top; the panel's opaque rectangle ends 4 source pixels of 3 above
        // its bottom edge (1670), less one of them and a margin of 4: at 1651. Only what is below is drawn again.
        {"half out of the bottom", 255, {500, 240}, RedrawPlan::Kind::Part, true, 1651},
    };
    // Drawn at the design's size, and scaled to a canvas of a half (as the benchmark's window).
    for (const int logical : {0, 2160})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", logical width " + std::to_string(logical));
            CoveredScene whole(false, c.panelAlpha, c.moverAt, logical), part(true, c.panelAlpha, c.moverAt, logical);
            ASSERT_TRUE(whole.ui.IsOpen() && part.ui.IsOpen());
            ASSERT_EQ(part.Plan().kind, RedrawPlan::Kind::Nothing);
            // Down (past the box's edge) and back, each frame drawn as it shows.
            for (int i = 0; i < 8; ++i) {
                for (CoveredScene* scene : {&whole, &part}) {
                    scene->mover->GetNode().Transform().anchoredPosition.y += i < 4 ? -3.0f : 3.0f;
                    scene->ui.GetHost().Step();
                }
                EXPECT_EQ(DifferentPixels(whole.ui.GetHost().Canvas(), part.ui.GetHost().Canvas()), 0) << i;
            }
            for (CoveredScene* scene : {&whole, &part}) {
                scene->mover->GetNode().Transform().anchoredPosition.x += 3.0f;
                scene->ui.GetHost().Step();
            }
            const RedrawPlan& plan = part.Plan();
            EXPECT_EQ(plan.kind, c.expected);
            EXPECT_EQ(plan.hidden, c.expected == RedrawPlan::Kind::Nothing);
            EXPECT_EQ(part.ui.GetEngine().WantsNextFrame(), c.asksAFrame);
            if (!c.asksAFrame) {
                // Work (a transfer, a load) asks all the same.
                part.ui.GetEngine().KeepWorking();
                EXPECT_TRUE(part.ui.GetEngine().WantsNextFrame());
            }
            EXPECT_EQ(DifferentPixels(whole.ui.GetHost().Canvas(), part.ui.GetHost().Canvas()), 0);
            if (c.top > 0 && logical == 0) {
                EXPECT_EQ(plan.y, c.top);
            }
        }
}

// In a window smaller than the design (a half, as the benchmark's, and three quarters) an output pixel holds
// more than one design pixel, and SDL cuts a clip's place and its size to output pixels each on its own. A box by
// a mask at odd places is shown and hidden again, each time a part around the box alone; every frame shows what a
// whole frame shows.
TEST(Redraw, InASmallerWindowAPartRedrawsEveryOutputPixelOfWhatChanged) {
    // A part reaches a design pixel beyond the box on each side (floor(left) - 1 to ceil(right) + 1).
    struct Place {
        const char* what;
        Vector2 at;  // the box's lower-left corner, y up
    };
    const Place places[] = {
        // At half size, x 20..52: the part is output 10..25; the mask's clip cut to it (35..52) was 17..24.
        {"a part over the mask's odd left edge", {21.3f, 590.4f}},
        {"a part over the mask's odd top", {150.3f, 601.6f}},
        // x 3..35: the part's last output column is the mask's first, where the masked picture is drawn too.
        {"a part ending at the mask's left edge", {4.6f, 500.4f}},
        {"a part ending at the mask's top", {150.3f, 612.4f}},
    };
    for (const int logical : {2160, 1440})
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.what) + ", logical width " + std::to_string(logical));
            HeadlessUi whole(false), part(true);
            ASSERT_TRUE(whole.IsOpen() && part.IsOpen());
            Image* boxes[2] = {};
            for (HeadlessUi* ui : {&whole, &part}) {
                Node* canvas = ui->MakeCanvas("Canvas");
                ui->MakeBox(canvas, "Background", {0, 0, 1080, 1920}, Color::White())
                    ->SetSprite(PatternSprite(1080, 1920, true, "background"));
                // At odd places on both axes (its top at 1920 - 400 - 211 = 1309); the picture in it reaches over
                // its edges.
                Image* mask = ui->MakeBox(canvas, "Mask", {35, 400, 301, 211}, {0.1f, 0.2f, 0.7f, 1.0f});
                mask->GetNode().AddComponent<RectMask2D>();
                ui->MakeBox(&mask->GetNode(), "Masked", {-10, -10, 321, 231}, Color::White())
                    ->SetSprite(PatternSprite(321, 231, true, "masked"));
                boxes[ui == &part] = ui->MakeBox(canvas, "Box", {place.at.x, place.at.y, 29, 29}, {0.9f, 0.8f, 0.1f, 1.0f});
                boxes[ui == &part]->GetNode().SetActive(false);
                SDL_RenderSetLogicalSize(ui->GetHost().Renderer(), logical, logical * 16 / 9);
                ui->GetHost().Step();
            }
            for (const bool shown : {true, false}) {
                for (HeadlessUi* ui : {&whole, &part}) {
                    boxes[ui == &part]->GetNode().SetActive(shown);
                    ui->GetHost().Step();
                }
                ASSERT_EQ(UiSystem::Of(part.GetEngine()).Renderer().LastPlan().kind, RedrawPlan::Kind::Part);
                EXPECT_EQ(DifferentPixels(whole.GetHost().Canvas(), part.GetHost().Canvas()), 0)
                    << (shown ? "shown" : "hidden");
            }
        }
}
