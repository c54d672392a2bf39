#pragma once
// What the benchmarks that set the engine beside a plain SDL2 loop share: a software surface to draw into, the
// counters that compare the two, and the folder FRAME_BENCH_PICTURES names for writing what both drew.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace benchsupport {

// A software renderer drawing into a surface of its own (what the headless host does, at any size).
struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    explicit SoftwareTarget(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
    bool Ready() const { return renderer != nullptr; }
};

// Where to write the pictures both loops drew, when FRAME_BENCH_PICTURES is set.
inline std::optional<std::filesystem::path> PicturesFolder() {
    const char* folder = std::getenv("FRAME_BENCH_PICTURES");
    if (!folder || !*folder) return std::nullopt;
    return std::filesystem::path(folder);
}

// CPU time of this thread: the other work on a shared machine does not count, as in the benchmarks' own times.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// bare_ms = the plain loop's time per frame, overhead = the engine's time per frame / the plain loop's.
inline void ReportAgainstBare(benchmark::State& state, double engineSecondsPerFrame, double bareSecondsPerFrame) {
    state.counters["bare_ms"] = benchmark::Counter(bareSecondsPerFrame * 1e3);
    state.counters["overhead"] =
        benchmark::Counter(bareSecondsPerFrame > 0 ? engineSecondsPerFrame / bareSecondsPerFrame : 0.0);
}

}  // namespace benchsupport
