// The cost of one frame of a typical screen: 25 textured bricks, ten texts and a dialog over them. Measured as
// engine update only, engine update + software render, and the same quads and texts drawn by a bare SDL2 loop
// with no engine; at 540 × 960 and 1080 × 1920. "allocs" counts heap allocations per frame: an idle frame
// (nothing changes) should make none.
#include "engine/core/Engine.h"
#include "engine/render/Fonts.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>


namespace {

using namespace engine;

// A five by five grid of square cells. BuildScreen and BM_BareSdl both read these two values, so
// the engine scene and the bare one keep the same number and size of bricks.
constexpr int kBricks = 25;
constexpr int kCell = 190;
// The first four go on the canvas and the other six on the panel. BuildScreen counts to 10 by
// hand, so a change in the array's length has to reach that loop too.
const char* const kTexts[10] = {"分数", "12840", "最高分", "56120", "暂停", "继续游戏", "重新开始",
                                "返回首页", "余额满100可提现", "提示"};

// A brick picture: a coloured tile with a lighter face, 190 × 190, so the quads really sample a texture.
std::shared_ptr<const Sprite> BrickSprite(int number) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kCell, kCell, 32, SDL_PIXELFORMAT_ARGB8888);
    // The callers pass 1 to 11, so r runs from 60 + 17 = 77 to 60 + 187 = 247 and g from 200 - 11
    // = 189 down to 200 - 121 = 79.
    const Uint8 r = static_cast<Uint8>(60 + number * 17), g = static_cast<Uint8>(200 - number * 11);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    const SDL_Rect tile{8, 8, kCell - 16, kCell - 16}, face{20, 16, kCell - 40, kCell - 44};
    SDL_FillRect(surface, &tile, SDL_MapRGBA(surface->format, r, g, 90, 255));
    SDL_FillRect(surface, &face, SDL_MapRGBA(surface->format, static_cast<Uint8>(r + 30), static_cast<Uint8>(g + 30), 130, 255));
    // Each call makes a texture of its own, even for a number used before: 25 bricks mean 25
    // textures, though they show 11 pictures.
    return Sprite::FromTexture(std::make_shared<Texture>(surface, "brick_" + std::to_string(number)));
}

Node* Place(Node* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
    Node* node = parent->CreateChild(name);
    RectTransform& t = node->Transform();
    // Both anchors share one point, so the rect does not stretch with its parent and sizeDelta is
    // its plain size.
    t.anchorMin = t.anchorMax = anchor;
    t.anchoredPosition = position;
    t.sizeDelta = size;
    return node;
}

// The screen: a board of 25 bricks, the score texts, and a dialog with a backdrop, a panel and two buttons.
void BuildScreen(Engine& engine) {
    Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->SetScreenMatchMode(ScreenMatchMode::Expand);
    canvas->AddComponent<GraphicRaycaster>();
    Node* board = Place(canvas, "Board", {0.5f, 0.5f}, {0, -100}, {950, 950});
    for (int i = 0; i < kBricks; ++i) {
        // Offsets run 95, 285, 475, 665, 855: half a cell, then a cell per step, so five cells
        // fill 5 × 190 = 950, the board's side. Brick 7 has x = 2 and y = 1 and lands at (475,
        // 285).
        const int x = i % 5, y = i / 5;
        Node* brick = Place(board, "Brick" + std::to_string(i), {0, 0}, {95.0f + kCell * x, 95.0f + kCell * y}, {kCell, kCell});
        brick->AddComponent<Image>(BrickSprite(1 + i % 11));
    }
    Node* dialog = Place(canvas, "Dialog", {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    // Four texts become children of the canvas after the dialog, so the dialog gets a sorting
    // order of its own instead of relying on child order to lie over them.
    dialog->AddComponent<Canvas>()->SetOverrideSorting(true);
    dialog->GetComponent<Canvas>()->SetSortingOrder(100);
    dialog->AddComponent<CanvasGroup>();
    Node* backdrop = Place(dialog, "Backdrop", {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    backdrop->AddComponent<Image>()->SetColor({0, 0, 0, 0.6f});
    Node* panel = Place(dialog, "Panel", {0.5f, 0.5f}, {0, 0}, {840, 990});
    panel->AddComponent<Image>(Sprite::FromTexture(Texture::MakeSolid(880, 1040, {1, 0.97f, 0.92f, 1}, "panel")));
    for (int b = 0; b < 2; ++b) {
        Node* button = Place(panel, "Button" + std::to_string(b), {0.5f, 0}, {b == 0 ? -200.0f : 200.0f, 120}, {360, 140});
        button->AddComponent<Image>(Sprite::FromTexture(Texture::MakeSolid(480, 150, {0.3f, 0.8f, 0.4f, 1}, "pill")));
        button->AddComponent<Button>();
    }
    for (int t = 0; t < 10; ++t) {
        // Texts 0 to 3 step right from -300 to 300 and down from -150 to -330; texts 4 to 9 stay
        // centred on the panel, from -390 down to -690.
        Node* node = Place(t < 4 ? canvas : panel, "Text" + std::to_string(t), {0.5f, 1}, {t < 4 ? -300.0f + 200 * t : 0.0f, -150.0f - 60 * t}, {500, 80});
        auto* text = node->AddComponent<Text>(kTexts[t]);
        text->SetFontSize(48);
        text->SetAlignment(TextAnchor::MiddleCenter);
        text->SetColor({0.2f, 0.2f, 0.25f, 1});
    }
}

// Owns an off-screen surface and the software renderer that draws into it, so frames are rendered
// without a window. It has to outlive the textures made with its renderer and an engine that is
// attached to it.
struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    explicit SoftwareTarget(Vector2Int size) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~SoftwareTarget() {
        // The renderer draws into the surface, so it has to go first.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    void Clear() const {
        SDL_SetRenderDrawColor(renderer, 20, 20, 20, 255);
        SDL_RenderClear(renderer);
    }
};

void Measure(benchmark::State& state, Engine& engine) {
    for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);  // warm: textures uploaded, texts rasterised
    // Read after the warm-up steps, so that their one-time allocations stay out of the count.
    const std::uint64_t before = bench::AllocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine.Step(1.0f / 60.0f);
        ++frames;
    }
    // An average over the measured frames: 30 allocations in 10 frames show as 3.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames));
}

// No host is attached and rendering is off, so the time holds only what a step does without
// drawing. That is why this one takes no screen size.
void BM_EngineUpdateOnly(benchmark::State& state) {
    Engine engine;
    engine.SetRenderingEnabled(false);
    BuildScreen(engine);
    Measure(state, engine);
}

void BM_EngineUpdateAndRender(benchmark::State& state) {
    const Vector2Int size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    // Declared before the engine and the link, and so destroyed after them: the link carries its
    // renderer, and both callbacks refer to it.
    SoftwareTarget target(size);
    Engine engine;
    HostLink link;
    link.renderer = target.renderer;
    link.screenSize = size;
    link.beginRender = [&target] { target.Clear(); };
    link.endRender = [&target] { SDL_RenderPresent(target.renderer); };
    engine.AttachHost(std::move(link));
    BuildScreen(engine);
    Measure(state, engine);
    engine.DetachHost();
}

// The same pictures and texts with SDL alone: textures made once, one copy call per quad each frame.
void BM_BareSdl(benchmark::State& state) {
    const Vector2Int size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    SoftwareTarget target(size);
    // The layout is written for a width of 1080, so 540 gives s = 0.5. Both measured sizes are
    // 9:16, which lets one factor serve both axes.
    const float s = static_cast<float>(size.x) / 1080.0f;
    std::vector<SDL_Texture*> bricks;
    // The temporary sprite lives until the end of the statement, long enough for SDL to copy the
    // surface's pixels into the texture.
    for (int i = 0; i < kBricks; ++i) bricks.push_back(SDL_CreateTextureFromSurface(target.renderer, BrickSprite(1 + i % 11)->texture->Surface()));
    SDL_Texture* panel = SDL_CreateTextureFromSurface(target.renderer, Texture::MakeSolid(880, 1040, {1, 0.97f, 0.92f, 1}, "panel")->Surface());
    SDL_Texture* pill = SDL_CreateTextureFromSurface(target.renderer, Texture::MakeSolid(480, 150, {0.3f, 0.8f, 0.4f, 1}, "pill")->Surface());
    // The font is opened at its final pixel size, 24 or 48, so the texts are drawn without
    // scaling.
    const FontPair fonts = Fonts::Get("", static_cast<int>(48 * s));
    TTF_Font* font = fonts.fallback ? fonts.fallback->font : fonts.primary->font;
    std::vector<SDL_Texture*> texts;
    for (const char* text : kTexts) {
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text, SDL_Color{50, 50, 60, 255});
        texts.push_back(SDL_CreateTextureFromSurface(target.renderer, rendered));
        SDL_FreeSurface(rendered);
    }
    const auto scaled = [s](float x, float y, float w, float h) { return SDL_FRect{x * s, y * s, w * s, h * s}; };
    for (auto _ : state) {
        target.Clear();
        for (int i = 0; i < kBricks; ++i) {
            // Columns start at (1080 - 950) / 2 = 65. Rows count upwards while SDL's y grows
            // downwards from a rectangle's top edge, hence the subtraction and the + 1.
            const SDL_FRect dst = scaled(65.0f + kCell * (i % 5), 1920 - 515.0f - kCell * (i / 5 + 1), kCell, kCell);
            SDL_RenderCopyF(target.renderer, bricks[static_cast<std::size_t>(i)], nullptr, &dst);
        }
        // Without blending the fill would cover the bricks in solid black; 153 is 0.6 × 255, the
        // backdrop's alpha in BuildScreen.
        SDL_SetRenderDrawBlendMode(target.renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 153);
        const SDL_FRect screen = scaled(0, 0, 1080, 1920);
        SDL_RenderFillRectF(target.renderer, &screen);
        const SDL_FRect card = scaled(120, 465, 840, 990);
        SDL_RenderCopyF(target.renderer, panel, nullptr, &card);
        for (int b = 0; b < 2; ++b) {
            const SDL_FRect button = scaled(b == 0 ? 160.0f : 560.0f, 1245, 360, 140);
            SDL_RenderCopyF(target.renderer, pill, nullptr, &button);
        }
        for (std::size_t t = 0; t < texts.size(); ++t) {
            int w = 0, h = 0;
            SDL_QueryTexture(texts[t], nullptr, nullptr, &w, &h);
            // w and h are pixels already, so w is divided by s before the whole is scaled. With s
            // = 0.5 and w = 100 this gives (540 - 100) × 0.5 = 220, which is the middle, 270, less
            // half the width.
            const SDL_FRect dst{(540 - w / 2.0f / s) * s, (150 + 60.0f * static_cast<float>(t)) * s, static_cast<float>(w), static_cast<float>(h)};
            SDL_RenderCopyF(target.renderer, texts[t], nullptr, &dst);
        }
        SDL_RenderPresent(target.renderer);
    }
    // Textures belong to the target's renderer, so they are freed before the target's destructor
    // takes the renderer away.
    for (SDL_Texture* t : bricks) SDL_DestroyTexture(t);
    for (SDL_Texture* t : texts) SDL_DestroyTexture(t);
    SDL_DestroyTexture(panel);
    SDL_DestroyTexture(pill);
}

BENCHMARK(BM_EngineUpdateOnly);
// Each pair is the width and height that the benchmark reads as range(0) and range(1). BM_BareSdl
// gets the same pairs, so the results can be compared line by line.
BENCHMARK(BM_EngineUpdateAndRender)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSdl)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
