// A merge frame of the real game screen (Scene/PuzzleTest: the game's background, the board, the bricks and the
// game view) drawn in software into a W × H surface, as the window is at its default size (540 × 960) and at the
// design size (1080 × 1920). One iteration is one whole merge chain (tap, slide, raise, fall, refill) drawn frame by
// frame; `frame` is the time per drawn frame. The frame starts as the game's does: the host clears, the page colour
// goes under the UI.
// For instruction counts, which do not vary from run to run, run it under callgrind and count only the chains:
//   valgrind --tool=callgrind --toggle-collect='*PlayMergeChains*' bench_merge_frame --benchmark_filter=540
// and divide the Ir total by the frames printed (`frames` counter, over all iterations).
// The resource folder is $VANTLE_RES_DIR, else "res" beside the build folder of this program.
#include "support/PuzzleSteps.h"
#include "config/GameData.h"
#include "config/LocalGlobalSetting.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "core/GameController_Vantle.h"
#include "game/GlobalGameManager.h"
#include "util/GameDesign.h"
#include "util/Loom.h"
#include "util/Singleton.h"
#include "util/TimerManager.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/input/EventSystem.h"
#include "engine/render/UiRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path ResourceFolder() {
    if (const char* env = std::getenv("VANTLE_RES_DIR"); env && *env) return env;
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path("res") : exe.parent_path().parent_path() / "res";
}

constexpr SDL_Color kLetterbox{0, 0, 0, 255};
constexpr SDL_Color kPage{250, 236, 210, 255};  // the game's page colour (app/main.cpp)

void DrawPage(SDL_Renderer* renderer) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, kPage.r, kPage.g, kPage.b, kPage.a);
    const SDL_Rect page{0, 0, kGameDesignSize.x, kGameDesignSize.y};
    SDL_RenderFillRect(renderer, &page);
}

// The page under the UI as the game puts it there: under the UI when the renderer can say where it is needed.
template <class Renderer>
void AddPage(engine::Engine& engine, Renderer& renderer) {
    if constexpr (requires { renderer.SetBackdrop(DrawPage); })
        renderer.SetBackdrop(DrawPage);
    else
        engine.AddRenderHook(DrawPage);
}

// The test table on a headless host whose engine draws into a software surface of W × H.
class Table {
public:
    Table(int width, int height) {
        engine::Log::SetEchoToStderr(false);
        ResetAllSingletonsForTests();
        Loom::ResetForTests();
        LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME = false;
        char pattern[] = "/tmp/vantle-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern)) dir_ = made;
        engine::Resources::SetRoot(ResourceFolder());
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        engine::HostOptions options;
        options.headless = true;
        options.seed = 7;
        options.designSize = kGameDesignSize;
        options.dataDir = dir_;
        host_ = std::make_unique<engine::Host>(options);
        if (!renderer_ || !host_->Open()) return;
        engine::Engine& engine = host_->GetEngine();
        engine.DetachHost();
        engine::HostLink link;
        link.renderer = renderer_;
        link.screenSize = {width, height};
        link.beginRender = [this] {
            SDL_SetRenderDrawColor(renderer_, kLetterbox.r, kLetterbox.g, kLetterbox.b, kLetterbox.a);
            SDL_RenderClear(renderer_);
        };
        link.endRender = [this] { SDL_RenderPresent(renderer_); };
        engine.AttachHost(std::move(link));
        AddPage(engine, engine::UiSystem::Of(engine).Renderer());
        SystemPrefs::Instance().Reload();
        SaveFileStore::Instance().Init();
        GameData::Instance().Init();
        GameData::SetHasFinishTutorial(true);
        if (!engine::SceneManager::Of(engine).LoadScene("PuzzleTest")) return;
        host_->Step();
        controller_ = engine.FindComponent<GameController_Vantle>();
    }
    ~Table() {
        if (host_) host_->GetEngine().DetachHost();
        host_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        ResetAllSingletonsForTests();
        Loom::ResetForTests();
        engine::Paths::SetOverride({});
        std::error_code error;
        if (!dir_.empty()) fs::remove_all(dir_, error);
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool Ready() const { return controller_ != nullptr; }
    engine::Host& Host() { return *host_; }
    GameController_Vantle& Controller() { return *controller_; }

    // Frames until nothing moves; answers how many.
    int Settle(int maxFrames = 6000) { return benchsupport::SettleFrames(*host_, maxFrames); }

    void Tap(engine::Vector2Int cell) { benchsupport::TapCell(*host_, *controller_, cell); }

private:
    fs::path dir_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::Host> host_;
    GameController_Vantle* controller_ = nullptr;
};

// A plus of eight 5s in the middle of a board without pairs: an eight-brick slide, a raise, a fall and a refill.
std::vector<int> ChainBoard() {
    std::vector<int> board(25);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) board[static_cast<std::size_t>(x * 5 + y)] = 1 + (x + 2 * y) % 4;
    for (const int index : {12, 2, 7, 17, 22, 10, 11, 13}) board[static_cast<std::size_t>(index)] = 5;
    return board;
}

// The measured part: the second tap and every frame of the chain it starts. Answers the frames drawn.
[[gnu::noinline]] int PlayMergeChains(Table& table) {
    table.Tap({2, 2});
    return 1 + table.Settle();
}

void BM_MergeFrame(benchmark::State& state) {
    Table table(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!table.Ready()) {
        state.SkipWithError("the test table did not open (is the resource folder built?)");
        return;
    }
    table.Controller().StartGame();
    table.Settle();
    const std::vector<int> board = ChainBoard();
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table.Controller().Clear();
        table.Controller().field.assign(25, {});
        GlobalGameManager::state = GameRunState::PLAYING;
        table.Controller().LoadGame(board);
        table.Host().Step();
        table.Tap({2, 2});
        state.ResumeTiming();
        frames += PlayMergeChains(table);
    }
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_MergeFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
