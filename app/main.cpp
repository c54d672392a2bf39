// Vantle Puzzle: reads the command line, opens the portrait window (or runs headless) and runs the game loop.
#include "app/BackendOptions.h"
#include "app/CommandLine.h"
#include "backend/protocol/VeskoDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/demo/EngineDemo.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/SceneManager.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

constexpr const char* kProgram = "vantle-puzzle";
constexpr const char* kDemoScene = "EngineDemo";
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

// The engine's showcase instead of the game (--demo).
void OpenDemo(engine::Engine& engine) {
    engine::demo::RegisterDemoComponents();
    engine::SceneManager::Of(engine).LoadSceneAsync(kDemoScene)->OnCompleted([](engine::SceneLoad& load) {
        if (load.Failed()) engine::Log::Error(std::string("cannot open the demo scene Scene/") + kDemoScene);
    });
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
    if (!parsed.options.screenshot.empty() && !parsed.options.host.quitAfter) {
        std::fprintf(stderr, "%s: --screenshot needs --quit-after (the picture is of the last frame)\n\n%s", kProgram,
                     CommandLineUsage(kProgram).c_str());
        return 2;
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
    if (parsed.options.demo) OpenDemo(host.GetEngine());
    // The run's last frame is the one that brings the clock to --quit-after: that is the one pictured.
    const std::filesystem::path& screenshot = parsed.options.screenshot;
    auto written = std::make_shared<bool>(false);
    if (!screenshot.empty())
        engine::ScheduleScreenshot(host.GetEngine(), *parsed.options.host.quitAfter, screenshot,
                                   [written](bool ok) { *written = ok; });
    int status = host.Run();
    if (!screenshot.empty() && !*written) {
        std::fprintf(stderr, "%s: the screenshot %s was not written\n", kProgram, screenshot.string().c_str());
        if (status == 0) status = 1;
    }
    engine::Log::CloseFile();
    return status;
}
