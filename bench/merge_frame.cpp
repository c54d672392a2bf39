// A merge frame of the real game screen (Scene/PuzzleTest: the game's background, the board, the bricks and the
// game view) drawn in software into a W × H surface, as the window is at its default size (540 × 960) and at the
// design size (1080 × 1920). One iteration is one whole merge chain (tap, slide, raise, fall, refill) drawn frame by
// frame. The frame starts as the game's does: the host clears, the page colour goes under the UI.
// Beside it, in the same run, a plain SDL loop draws the same frames: one chain's SDL calls are recorded from the
// engine (support/DrawCallRecorder.h) and replayed on a surface of its own, with textures made from the same
// pixels, so the difference is what the engine costs over SDL itself.
// Counters (CPU time of this thread, like the benchmark's own): engine_ms and bare_ms per frame, overhead = their
// ratio; calls = SDL calls per frame; uploads = textures the engine made during the recorded chain (the replay
// makes them beforehand); differing_frames = frames whose pixels the replay did not draw exactly as the engine
// did (should be 0). With FRAME_BENCH_PICTURES=<folder> set, both write two of the frames
// (merge_engine_WxH_fN.png, merge_bare_WxH_fN.png).
// For instruction counts, which do not vary from run to run, run it under callgrind and count only the chains:
//   valgrind --tool=callgrind --toggle-collect='*PlayMergeChains*' --toggle-collect='*ReplayMergeChains*'
//     bench_merge_frame --benchmark_filter=540
// then `callgrind_annotate --inclusive=yes` gives each function's Ir: PlayMergeChains / `frames` is the engine's
// per frame, ReplayMergeChains / `bare_frames` the plain loop's.
#include "support/BareSdl.h"
#include "support/DrawCallRecorder.h"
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
#include "engine/render/Screenshot.h"
#include "engine/render/UiRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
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

// The board of a chain about to be played: the first tap made.
void SetUpChain(Table& table, const std::vector<int>& board) {
    table.Controller().Clear();
    table.Controller().field.assign(25, {});
    GlobalGameManager::state = GameRunState::PLAYING;
    table.Controller().LoadGame(board);
    table.Host().Step();
    table.Tap({2, 2});
}

// The second tap and every frame of the chain it starts. Answers the frames drawn.
int PlayChain(Table& table) {
    table.Tap({2, 2});
    return 1 + table.Settle();
}

// The measured part (named for callgrind).
[[gnu::noinline]] int PlayMergeChains(Table& table) { return PlayChain(table); }

// A chain with every SDL call it draws with kept; `presented` runs after each frame.
[[gnu::noinline]] benchsupport::Recording RecordMergeChain(Table& table, benchsupport::DrawCallRecorder& recorder,
                                                           std::function<void()> presented) {
    recorder.Start(table.Renderer(), std::move(presented));
    PlayChain(table);
    return recorder.Stop();
}

// The plain loop's measured part: every frame of the recorded chain.
[[gnu::noinline]] void ReplayMergeChains(benchsupport::BareReplay& bare) {
    for (std::size_t frame = 0; frame < bare.Frames(); ++frame) bare.Frame(frame);
}

// A hash of every pixel, to compare two frames.
std::uint64_t Fingerprint(const SDL_Surface* surface) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
    const std::size_t row = static_cast<std::size_t>(surface->w) * 4;
    for (int y = 0; y < surface->h; ++y) {
        const unsigned char* line = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch);
        for (std::size_t x = 0; x + 8 <= row; x += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, line + x, 8);
            hash = (hash ^ word) * 1099511628211ull;
        }
    }
    return hash;
}

// The frames whose pictures are written: the merged brick falling, and the board refilled.
bool PictureFrame(std::size_t frame) { return frame == 30 || frame == 120; }

void SavePicture(SDL_Surface* surface, const std::filesystem::path& folder, const char* who, std::size_t frame) {
    const std::string name = std::string("merge_") + who + "_" + std::to_string(surface->w) + "x" +
                             std::to_string(surface->h) + "_f" + std::to_string(frame) + ".png";
    engine::SaveSurfacePng(surface, folder / name);
}

void BM_MergeFrame(benchmark::State& state) {
    benchsupport::DrawCallRecorder recorder;  // before the table: it keeps the pixels of every texture made
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Table table({.seed = 7, .render = true, .autoPlay = false, .surfaceSize = engine::Vector2Int{width, height}});
    if (!table.Ready()) {
        state.SkipWithError("the test table did not open (is the resource folder built?)");
        return;
    }
    table.Controller().StartGame();
    table.Settle();
    const std::vector<int> board = ChainBoard();

    // One chain recorded, with a fingerprint of each frame the engine drew.
    SetUpChain(table, board);
    SDL_Surface* const screen = table.Surface();
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> before(SDL_DuplicateSurface(screen), SDL_FreeSurface);
    const std::optional<std::filesystem::path> folder = benchsupport::PicturesFolder();
    std::vector<std::uint64_t> drawn;
    const benchsupport::Recording chain = RecordMergeChain(table, recorder, [&] {
        if (folder && PictureFrame(drawn.size())) SavePicture(screen, *folder, "engine", drawn.size());
        drawn.push_back(Fingerprint(screen));
    });
    benchsupport::SoftwareTarget bareTarget(width, height);
    if (!before || !bareTarget.Ready() || chain.Frames() == 0) {
        state.SkipWithError("no surface for the plain loop, or no frame recorded");
        return;
    }
    benchsupport::BareReplay bare(chain, bareTarget.renderer);
    if (!bare.Ready()) {
        state.SkipWithError("the plain loop could not make the engine's textures");
        return;
    }
    // Each replay starts from the picture the engine's chain started from, the textures set as they were then.
    SDL_SetSurfaceBlendMode(before.get(), SDL_BLENDMODE_NONE);
    const auto rewind = [&] {
        SDL_BlitSurface(before.get(), nullptr, bareTarget.surface, nullptr);
        bare.Rewind();
    };
    rewind();
    int differing = 0;
    for (std::size_t frame = 0; frame < bare.Frames(); ++frame) {
        bare.Frame(frame);
        if (folder && PictureFrame(frame)) SavePicture(bareTarget.surface, *folder, "bare", frame);
        if (Fingerprint(bareTarget.surface) != drawn[frame]) ++differing;
    }

    // Each iteration an engine chain, then the replay of the recorded one: the two take turns, so a change of the
    // machine's load meanwhile falls on both.
    std::int64_t frames = 0, bareFrames = 0;
    double engineSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SetUpChain(table, board);
        state.ResumeTiming();
        double start = benchsupport::ThreadSeconds();
        frames += PlayMergeChains(table);
        engineSeconds += benchsupport::ThreadSeconds() - start;
        state.PauseTiming();
        rewind();
        start = benchsupport::ThreadSeconds();
        ReplayMergeChains(bare);
        bareSeconds += benchsupport::ThreadSeconds() - start;
        bareFrames += static_cast<std::int64_t>(bare.Frames());
        state.ResumeTiming();
    }

    const double enginePerFrame = frames ? engineSeconds / static_cast<double>(frames) : 0.0;
    const double barePerFrame = bareFrames ? bareSeconds / static_cast<double>(bareFrames) : 0.0;
    state.counters["engine_ms"] = enginePerFrame * 1e3;
    benchsupport::ReportAgainstBare(state, enginePerFrame, barePerFrame);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["bare_frames"] = static_cast<double>(bareFrames);
    state.counters["calls"] = static_cast<double>(chain.calls.size()) / static_cast<double>(chain.Frames());
    state.counters["uploads"] = static_cast<double>(chain.texturesMade);
    state.counters["differing_frames"] = differing;
}
BENCHMARK(BM_MergeFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
