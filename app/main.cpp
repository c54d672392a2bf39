// Vantle Puzzle: reads the command line, opens the portrait window (or runs headless) and runs the game loop.
#include "app/BackendOptions.h"
#include "app/CommandLine.h"
#include "backend/protocol/VeskoDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* kProgram = "vantle-puzzle";
constexpr SDL_Color kCanvasColor{250, 236, 210, 255};   // the warm page the game is drawn on
constexpr engine::Color kLetterboxColor{0.15f, 0.12f, 0.10f, 1.0f};

// The log of this run goes to the data folder; the previous run's is kept beside it.
void OpenLogFile() {
    const std::filesystem::path log = engine::Paths::DataDir() / "vantle-puzzle.log";
    std::error_code error;
    if (std::filesystem::exists(log, error)) std::filesystem::rename(log, log.string() + ".1", error);
    if (!engine::Log::OpenFile(log)) engine::Log::Warning("cannot write the log file " + log.string());
}

// Until the first scene draws itself, the game shows its empty design-sized page inside the letterbox.
void DrawCanvas(SDL_Renderer* renderer) {
    static bool failed = false;
    if (failed) return;
    const SDL_Rect page{0, 0, engine::kDesignWidth, engine::kDesignHeight};
    if (SDL_SetRenderDrawColor(renderer, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, kCanvasColor.a) != 0 ||
        SDL_RenderFillRect(renderer, &page) != 0) {
        engine::Log::Error(std::string("cannot draw the page: ") + SDL_GetError());
        failed = true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLineResult parsed = ParseCommandLine(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s: %s\n\n%s", kProgram, parsed.error.c_str(), CommandLineUsage(kProgram).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(CommandLineUsage(kProgram).c_str(), stdout);
        return 0;
    }

    engine::HostOptions options = parsed.options.host;
    options.letterboxColor = kLetterboxColor;
    if (!options.dataDir.empty()) engine::Paths::SetOverride(options.dataDir);
    OpenLogFile();
    const char* backendSettings = std::getenv(ThirdInnerSdk::VeskoDefine::kSettingsEnv);
    ConfigureBackend(parsed.options, backendSettings ? backendSettings : "");

    engine::Host host(options);
    if (!host.Open()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, host.LastError().c_str());
        return 1;
    }
    host.GetEngine().AddRenderHook(DrawCanvas);
    const int status = host.Run();
    engine::Log::CloseFile();
    return status;
}
