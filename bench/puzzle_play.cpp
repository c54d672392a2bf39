// The puzzle played headless on its test table (Scene/PuzzleTest, the generated resource folder):
//   BM_AutoPlayedGames   complete seeded games played by the automatic player, per second
//   BM_MergeChainFrame   what one frame costs while a merge chain runs (slide, raise, fall, refill), without
//                        and with drawing
// The resource folder is $VANTLE_RES_DIR, else "res" beside the build folder of this program.
#include "support/PuzzleTable.h"
#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "core/GameController_Vantle.h"
#include "game/GlobalGameManager.h"
#include "config/LocalGlobalSetting.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "ui/UIType.h"
#include "util/Loom.h"
#include "util/Singleton.h"
#include "util/TimerManager.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/input/EventSystem.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "util/GameDesign.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using Table = benchsupport::PuzzleTable;

// The automatic player goes on after an 11.
void AnswerCelebration() {
    auto top = std::dynamic_pointer_cast<UI::DialogContext>(UI::ContextManager::Instance().PeekOrNull());
    if (top && top->ViewType == UI::UIType::CompetedMergeView && top->onCenter) std::exchange(top->onCenter, {})();
}

void BM_AutoPlayedGames(benchmark::State& state) {
    Table table({.seed = 2024, .render = false, .autoPlay = true, .surfaceSize = {}});
    if (!table.Ready()) {
        state.SkipWithError("the test table did not open (is the resource folder built?)");
        return;
    }
    std::int64_t games = 0, frames = 0, score = 0;
    for (auto _ : state) {
        table.Controller().StartGame();
        while (GlobalGameManager::state == GameRunState::PLAYING) {
            table.Host().Step();
            ++frames;
            if (frames % 60 == 0) AnswerCelebration();
        }
        score += GlobalGameManager::CurScore();
        ++games;
    }
    state.counters["games"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["frames_per_game"] = static_cast<double>(frames) / static_cast<double>(games);
    state.counters["score_per_game"] = static_cast<double>(score) / static_cast<double>(games);
}
BENCHMARK(BM_AutoPlayedGames)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void BM_MergeChainFrame(benchmark::State& state) {
    const bool render = state.range(0) != 0;
    Table table({.seed = 7, .render = render, .autoPlay = false, .surfaceSize = {}});
    if (!table.Ready()) {
        state.SkipWithError("the test table did not open (is the resource folder built?)");
        return;
    }
    table.Controller().StartGame();
    table.Settle();
    // A plus of eight 5s in the middle of a board without pairs: an eight-brick slide, a raise, a fall and a
    // refill of seven cells.
    std::vector<int> board(25);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) board[static_cast<std::size_t>(x * 5 + y)] = 1 + (x + 2 * y) % 4;
    for (const int index : {12, 2, 7, 17, 22, 10, 11, 13}) board[static_cast<std::size_t>(index)] = 5;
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
        table.Tap({2, 2});
        frames += 1 + table.Settle();
    }
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames_per_chain"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MergeChainFrame)->Arg(0)->Arg(1)->ArgName("render")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
