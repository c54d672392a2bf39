// A merge frame of the real game screen (Scene/PuzzleTest: the game's background, the board, the bricks and the
// game view) drawn in software into a W × H surface, as the window is at its default size (540 × 960) and at the
// design size (1080 × 1920). One iteration is one whole merge chain (tap, slide, raise, fall, refill) drawn frame by
// frame; `frame` is the time per drawn frame. The frame starts as the game's does: the host clears, the page colour
// goes under the UI.
// For instruction counts, which do not vary from run to run, run it under callgrind and count only the chains:
//   valgrind --tool=callgrind --toggle-collect='*PlayMergeChains*' bench_merge_frame --benchmark_filter=540
// and divide the Ir total by the frames printed (`frames` counter, over all iterations).
#include "support/PuzzleTable.h"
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

using Table = benchsupport::PuzzleTable;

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
    Table table({.seed = 7, .render = true, .autoPlay = false, .surfaceSize = engine::Vector2Int{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}});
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
