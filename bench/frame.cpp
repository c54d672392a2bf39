// The cost of one frame of a game screen drawn with the game's own pictures (the built resource folder): a board of
// 25 brick sprites, ten texts, and a dialog over them (its own canvas: panel, title, two buttons with labels).
//   BM_EngineUpdateOnly      the engine's frame without drawing (layout, components, hooks)
//   BM_EngineFrame/W/H       update + software drawing into a W × H surface
//   BM_BareSdlFrame/W/H      the same quads and texts drawn by a plain SDL2 loop: textures made once (texts
//                            pre-rendered), one SDL_RenderCopyF per quad each frame, no engine at all
// Counters: allocs = heap allocations per frame (nothing changes between frames, so it should be 0);
// BM_EngineFrame also runs the bare loop on its own surface and reports bare_ms (its time per frame) and
// overhead = engine time / bare time, so the engine's cost reads as a ratio in one row.
// With FRAME_BENCH_PICTURES=<folder> set, BM_EngineFrame writes what both loops drew (engine_WxH.png,
// bare_WxH.png), to see that they draw the same screen.
#include "engine/core/Engine.h"
#include "engine/render/Fonts.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SpriteResource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "support/BareSdl.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kDesignWidth = 1080.0f;
constexpr float kDesignHeight = 1920.0f;

// ---- The screen, as one table both loops draw from -------------------------------------------------------------
// Rectangles in design pixels of the 1080 × 1920 screen, origin top-left, y down.

struct Quad {
    std::string sprite;  // resource path
    SDL_FRect rect;
    bool dialog = false;  // on the dialog's canvas, drawn after the rest
    bool button = false;
};

struct Label {
    std::string text;
    SDL_FRect rect;  // the text is centred in it
    int fontSize = 48;
    SDL_Color color{74, 44, 99, 255};
    bool dialog = false;
};

struct Screen {
    std::vector<Quad> quads;
    std::vector<Label> labels;
};

const Screen& TheScreen() {
    static const Screen screen = [] {
        Screen s;
        // The board: 5 × 5 cells of 190, its top-left at (65, 600).
        for (int i = 0; i < 25; ++i) {
            const float x = 65.0f + 190.0f * static_cast<float>(i % 5), y = 600.0f + 190.0f * static_cast<float>(i / 5);
            s.quads.push_back({"Textures/brick_" + std::to_string(1 + i % 11), {x, y, 190, 190}});
        }
        // Ten texts over the board: two rows of five, Chinese and digits.
        const char* const texts[10] = {"得分", "12840", "最高分", "56120", "第 3 关",
                                       "金币", "1,250", "连击 ×4", "余额", "¥0.35"};
        for (int t = 0; t < 10; ++t)
            s.labels.push_back({texts[t], {40.0f + 200.0f * static_cast<float>(t % 5), 180.0f + 110.0f * static_cast<float>(t / 5), 200, 90}});
        // The dialog: a panel with its title and two buttons with labels.
        s.quads.push_back({"UI/panel", {100, 440, 880, 1040}, true});
        s.labels.push_back({"游戏结束", {140, 520, 800, 110}, 72, {74, 44, 99, 255}, true});
        s.quads.push_back({"UI/btn_pill_green", {140, 1220, 380, 120}, true, true});
        s.quads.push_back({"UI/btn_pill_orange", {560, 1220, 380, 120}, true, true});
        s.labels.push_back({"再来一局", {140, 1220, 380, 120}, 48, {255, 255, 255, 255}, true});
        s.labels.push_back({"返回首页", {560, 1220, 380, 120}, 48, {255, 255, 255, 255}, true});
        return s;
    }();
    return screen;
}

// The build's resource folder: "res" in the build folder, beside bench/.
std::filesystem::path BuiltResources() { return Resources::DefaultRoot().parent_path().parent_path() / "res"; }

bool ResourcesReady(benchmark::State& state) {
    if (std::filesystem::exists(BuiltResources() / "Textures" / "brick_1.png")) return true;
    state.SkipWithError(("no pictures in " + BuiltResources().string() + ": build the vantle_assets target").c_str());
    return false;
}

// ---- The engine's version ------------------------------------------------------------------------------------

// A node placed by a top-left design rectangle (anchored at its parent's top-left corner, which for these
// full-screen parents is the screen's).
Node* Place(Node* parent, const std::string& name, const SDL_FRect& r) {
    Node* node = parent->CreateChild(name);
    RectTransform& t = node->Transform();
    t.anchorMin = t.anchorMax = {0.0f, 1.0f};
    t.pivot = {0.0f, 1.0f};
    t.anchoredPosition = {r.x, -r.y};
    t.sizeDelta = {r.w, r.h};
    return node;
}

Node* Stretch(Node* parent, const std::string& name) {
    Node* node = parent->CreateChild(name);
    RectTransform& t = node->Transform();
    t.anchorMin = {0, 0};
    t.anchorMax = {1, 1};
    t.sizeDelta = {0, 0};
    return node;
}

void BuildScreen(Engine& engine) {
    const Screen& screen = TheScreen();
    Node* root = engine.CreateNode("Canvas");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({kDesignWidth, kDesignHeight});
    scaler->SetScreenMatchMode(ScreenMatchMode::Expand);
    root->AddComponent<GraphicRaycaster>();
    Node* dialog = Stretch(root, "Dialog");
    auto* dialogCanvas = dialog->AddComponent<Canvas>();
    dialogCanvas->SetOverrideSorting(true);
    dialogCanvas->SetSortingOrder(100);
    dialog->AddComponent<GraphicRaycaster>();

    int n = 0;
    for (const Quad& quad : screen.quads) {
        Node* node = Place(quad.dialog ? dialog : root, "Quad" + std::to_string(n++), quad.rect);
        node->AddComponent<Image>(Resources::Load<Sprite>(quad.sprite));
        if (quad.button) node->AddComponent<Button>();
    }
    for (const Label& label : screen.labels) {
        Node* node = Place(label.dialog ? dialog : root, "Label" + std::to_string(n++), label.rect);
        auto* text = node->AddComponent<Text>(label.text);
        text->SetFontSize(label.fontSize);
        text->SetAlignment(TextAnchor::MiddleCenter);
        text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
        text->SetColor(Color::FromBytes(label.color.r, label.color.g, label.color.b, label.color.a));
        text->SetRaycastTarget(false);
    }
}

using benchsupport::SoftwareTarget;

void Clear(const SoftwareTarget& target) {
    SDL_SetRenderDrawColor(target.renderer, 38, 31, 26, 255);
    SDL_RenderClear(target.renderer);
}

// An engine drawing into `target` (nullptr: an engine that never draws).
struct EngineScreen {
    Engine engine;
    explicit EngineScreen(SoftwareTarget* target) {
        if (target) {
            HostLink link;
            link.renderer = target->renderer;
            link.screenSize = {target->surface->w, target->surface->h};
            link.beginRender = [target] { Clear(*target); };
            link.endRender = [target] { SDL_RenderPresent(target->renderer); };
            engine.AttachHost(std::move(link));
        } else {
            engine.SetRenderingEnabled(false);
            UiSystem::Of(engine).SetScreenSize({kDesignWidth, kDesignHeight});
        }
        BuildScreen(engine);
        // Warm up: the first frames start components, lay out, upload textures and rasterise the texts.
        for (int i = 0; i < 5; ++i) engine.Step(kFrame);
    }
    ~EngineScreen() { engine.DetachHost(); }
};

// ---- The bare SDL version ------------------------------------------------------------------------------------

class BareScreen {
public:
    // Loads the pictures with SDL_image and renders the texts with SDL_ttf once, at the target's scale.
    explicit BareScreen(SoftwareTarget& target) : target_(target) {
        scale_ = static_cast<float>(target.surface->w) / kDesignWidth;
        const std::optional<FontFile> face = Fonts::FindChineseFallback();  // WenQuanYi: Latin and Chinese
        for (const Quad& quad : TheScreen().quads) {
            const std::filesystem::path file = BuiltResources() / (quad.sprite + ".png");
            SDL_Surface* picture = IMG_Load(file.c_str());
            items_.push_back({picture ? SDL_CreateTextureFromSurface(target.renderer, picture) : nullptr, Scaled(quad.rect)});
            if (picture) SDL_FreeSurface(picture);
        }
        for (const Label& label : TheScreen().labels) {
            TTF_Font* font = face ? TTF_OpenFontIndex(face->path.c_str(), static_cast<int>(static_cast<float>(label.fontSize) * scale_),
                                                      face->index)
                                  : nullptr;
            SDL_Surface* rendered = font ? TTF_RenderUTF8_Blended(font, label.text.c_str(), label.color) : nullptr;
            Item item{rendered ? SDL_CreateTextureFromSurface(target.renderer, rendered) : nullptr, {}};
            if (rendered) {
                const SDL_FRect box = Scaled(label.rect);
                const float w = static_cast<float>(rendered->w), h = static_cast<float>(rendered->h);
                item.rect = {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
                SDL_FreeSurface(rendered);
            }
            if (font) TTF_CloseFont(font);
            items_.push_back(item);
        }
        // Draw order as the engine's: the screen's quads, its texts, then the dialog's quads and texts.
        std::vector<Item> ordered;
        const std::size_t quads = TheScreen().quads.size();
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < quads; ++i)
                if (TheScreen().quads[i].dialog == (pass == 1)) ordered.push_back(items_[i]);
            for (std::size_t i = 0; i < TheScreen().labels.size(); ++i)
                if (TheScreen().labels[i].dialog == (pass == 1)) ordered.push_back(items_[quads + i]);
        }
        items_ = std::move(ordered);
        for (const Item& item : items_)
            if (item.texture) SDL_SetTextureBlendMode(item.texture, SDL_BLENDMODE_BLEND);
    }
    ~BareScreen() {
        for (const Item& item : items_)
            if (item.texture) SDL_DestroyTexture(item.texture);
    }
    BareScreen(const BareScreen&) = delete;
    BareScreen& operator=(const BareScreen&) = delete;

    bool Complete() const {
        for (const Item& item : items_)
            if (!item.texture) return false;
        return true;
    }

    void Frame() const {
        Clear(target_);
        for (const Item& item : items_) SDL_RenderCopyF(target_.renderer, item.texture, nullptr, &item.rect);
        SDL_RenderPresent(target_.renderer);
    }

private:
    struct Item {
        SDL_Texture* texture = nullptr;
        SDL_FRect rect{};
    };
    SDL_FRect Scaled(const SDL_FRect& r) const { return {r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_}; }

    SoftwareTarget& target_;
    float scale_ = 1.0f;
    std::vector<Item> items_;
};

// ---- Benchmarks ----------------------------------------------------------------------------------------------

struct SdlSession {
    SdlSession() {
        SDL_Init(SDL_INIT_EVENTS);
        TTF_Init();
        IMG_Init(IMG_INIT_PNG);
        Resources::SetRoot(BuiltResources());
    }
    ~SdlSession() { Resources::SetRoot({}); }
};

void CountAllocations(benchmark::State& state, std::uint64_t before, std::uint64_t frames) {
    state.counters["allocs"] = benchmark::Counter(
        frames ? static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames) : 0.0);
}

void BM_EngineUpdateOnly(benchmark::State& state) {
    if (!ResourcesReady(state)) return;
    SdlSession sdl;
    EngineScreen screen(nullptr);
    const std::uint64_t before = bench::AllocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        screen.engine.Step(kFrame);
        ++frames;
    }
    CountAllocations(state, before, frames);
}

void BM_EngineFrame(benchmark::State& state) {
    if (!ResourcesReady(state)) return;
    SdlSession sdl;
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    SoftwareTarget target(width, height);
    EngineScreen screen(&target);

    using Clock = std::chrono::steady_clock;
    const std::uint64_t before = bench::AllocationCount();
    std::uint64_t frames = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        screen.engine.Step(kFrame);
        ++frames;
    }
    const double engineSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    CountAllocations(state, before, frames);

    // The bare loop for as many frames (at least 60), on a surface of its own, timed the same way.
    SoftwareTarget bareTarget(width, height);
    BareScreen bare(bareTarget);
    if (!bare.Complete()) {
        state.SkipWithError("the bare loop could not load its pictures or fonts");
        return;
    }
    const std::uint64_t bareFrames = std::max<std::uint64_t>(frames, 60);
    bare.Frame();
    if (const auto folder = benchsupport::PicturesFolder()) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SaveSurfacePng(target.surface, *folder / ("engine_" + size + ".png"));
        SaveSurfacePng(bareTarget.surface, *folder / ("bare_" + size + ".png"));
    }
    const Clock::time_point bareStart = Clock::now();
    for (std::uint64_t i = 0; i < bareFrames; ++i) bare.Frame();
    const double bareSeconds = std::chrono::duration<double>(Clock::now() - bareStart).count() / static_cast<double>(bareFrames);
    benchsupport::ReportAgainstBare(state, frames ? engineSeconds / static_cast<double>(frames) : 0.0, bareSeconds);
}

void BM_BareSdlFrame(benchmark::State& state) {
    if (!ResourcesReady(state)) return;
    SdlSession sdl;
    SoftwareTarget target(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BareScreen bare(target);
    if (!bare.Complete()) {
        state.SkipWithError("the bare loop could not load its pictures or fonts");
        return;
    }
    bare.Frame();
    const std::uint64_t before = bench::AllocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        bare.Frame();
        ++frames;
    }
    CountAllocations(state, before, frames);
}

BENCHMARK(BM_EngineUpdateOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSdlFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
