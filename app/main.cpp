// Vantle Puzzle: reads the command line, opens the portrait window (or runs headless) and runs the game loop.
#include "app/AdOptions.h"
#include "app/BackendOptions.h"
#include "ads/AdSettings.h"
#include "app/CommandLine.h"
#include "app/DesktopWindow.h"
#include "app/Dump.h"
#include "app/ResourceRoot.h"
#include "app/Script.h"
#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "core/CoreComponents.h"
#include "core/GameController_Vantle.h"
#include "game/GameScreenComponents.h"
#include "game/HomeScreenComponents.h"
#include "lang/LangProxy.h"
#include "launch/LaunchComponents.h"
#include "movemerge/GameController.h"
#include "config/LocalGlobalSetting.h"
#include "lang/LocalizedText.h"
#include "media/MediaComponents.h"
#include "ui/KeyFocus.h"
#include "ui/UIComponents.h"
#include "util/GameDesign.h"
#include "backend/protocol/VeskoDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/Host.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SpriteResource.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/demo/EngineDemo.h"
#include "engine/render/Screenshot.h"
#include "engine/resources/Resources.h"
#include "engine/render/UiRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

constexpr const char* kProgram = kGameProgram;
constexpr const char* kDemoScene = "EngineDemo";
constexpr SDL_Color kCanvasColor{250, 236, 210, 255};   // the warm page the game is drawn on
constexpr engine::Color kLetterboxColor{0.15f, 0.12f, 0.10f, 1.0f};
constexpr const char* kWindowIcon = "Textures/brick_11.png";  // the number every game aims for

// The log of this run goes to the data folder; the previous run's is kept beside it (".1", and the one before
// as ".2"), and a run's log that grows past the rotation size is rotated the same way.
void OpenLogFile() {
    const std::filesystem::path log = engine::Paths::DataDir() / (std::string(kGameProgram) + ".log");
    engine::RotateLogFiles(log);
    engine::SetLogRotationVariable(kLogMaxBytesVariable);
    if (!engine::Log::OpenFile(log)) engine::Log::Warning("cannot write the log file " + log.string());
}

// The signal that asked the game to end (SIGHUP: the terminal went away; SIGTERM: the session or a service
// manager ends), 0 while none came. The handler only sets it; the frame loop does the quitting.
volatile std::sig_atomic_t quitSignal = 0;

void OnQuitSignal(int signal) { quitSignal = signal; }

// SIGHUP and SIGTERM end the game as a quit does: the record and the settings are stored, the log is closed.
// SDL turns SIGINT and SIGTERM into a quit event, but not SIGHUP, whose default ends the game on the spot.
void QuitOnSignals(engine::Engine& engine) {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGHUP, SIGTERM}) sigaction(signal, &action, nullptr);
    engine.AddFrameHook(engine::FramePhase::Input, [&engine] {
        if (quitSignal == 0 || engine.IsQuitting()) return;
        engine::Log::Info(std::string("quitting on ") + (quitSignal == SIGHUP ? "SIGHUP" : "SIGTERM"));
        engine.BeginQuit();
    });
}

// Until the first scene draws itself, the game shows its empty design-sized page inside the letterbox.
void DrawCanvas(SDL_Renderer* renderer) {
    static bool failed = false;
    if (failed) return;
    const SDL_Rect page{0, 0, kGameDesignSize.x, kGameDesignSize.y};
    // The page is opaque: a plain fill, not a blend over the cleared frame.
    if (SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE) != 0 ||
        SDL_SetRenderDrawColor(renderer, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, kCanvasColor.a) != 0 ||
        SDL_RenderFillRect(renderer, &page) != 0) {
        engine::Log::Error(std::string("cannot draw the page: ") + SDL_GetError());
        failed = true;
    }
}

// Every component type the templates name, before the first template is read.
void RegisterGameComponents() {
    RegisterMediaComponents();
    UI::RegisterUIComponents();
    RegisterLocalizedTextComponents();
    RegisterCoreComponents();
    RegisterLaunchComponents();
    RegisterGameScreenComponents();
    RegisterHomeScreenComponents();
    movemerge::RegisterMoveMergeComponents();
}

// The game itself: the launch scene, whose launch component loads the configuration, the language table, the
// player record, the UI, the audio and the scene manager, then opens the first-launch guide or the home screen.
void OpenGame(engine::Engine& engine) {
    // At once rather than in a later frame: the very first frame the player sees is the launch art.
    if (!engine::SceneManager::Of(engine).LoadScene(LocalGlobalSetting::SCENE_LAUNCHER))
        engine::Log::Error(std::string("cannot open the launch scene Scene/") + LocalGlobalSetting::SCENE_LAUNCHER);
}

// The engine's showcase instead of the game (--demo).
void OpenDemo(engine::Engine& engine) {
    engine::demo::RegisterDemoComponents();
    engine::SceneManager::Of(engine).LoadSceneAsync(kDemoScene)->OnCompleted([](engine::SceneLoad& load) {
        if (load.Failed()) engine::Log::Error(std::string("cannot open the demo scene Scene/") + kDemoScene);
    });
}

// A scene template by name (--scene), with the player record and the language table loaded as the launch would;
// a puzzle on it starts a game. False when the scene does not exist.
bool OpenScene(engine::Host& host, const std::string& name) {
    SystemPrefs::Instance().Reload();
    SaveFileStore::Instance().Init();
    GameData::Instance().Init();
    // The language table is read before the scene shows a text, as the launch does.
    auto loaded = std::make_shared<bool>(false);
    LangProxy::Instance().Init([loaded] { *loaded = true; });
    for (int frame = 0; frame < 600 && !*loaded; ++frame) host.Step();
    if (!engine::SceneManager::Of(host.GetEngine()).LoadScene(name)) return false;
    host.Step();
    if (auto* controller = host.GetEngine().FindComponent<GameController_Vantle>()) controller->StartGame();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything asks where files live.
    engine::Paths::SetAppFolder(kGameProgram);
    const CommandLineResult parsed = ParseCommandLine(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s: %s\n\n%s", kProgram, parsed.error.c_str(), CommandLineUsage(kProgram).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(CommandLineUsage(kProgram).c_str(), stdout);
        return 0;
    }
    const CommandLine& line = parsed.options;
    if (!line.screenshot.empty() && !line.host.quitAfter && line.script.empty()) {
        std::fprintf(stderr, "%s: --screenshot needs --quit-after or --script (the picture is of the last frame)\n\n%s",
                     kProgram, CommandLineUsage(kProgram).c_str());
        return 2;
    }
    // The whole script is read before the game starts: a bad line costs no run.
    ScriptParseResult script;
    if (!line.script.empty()) {
        script = LoadScript(line.script);
        if (!script.ok) {
            std::fprintf(stderr, "%s: script %s: %s\n", kProgram, line.script.string().c_str(), script.error.c_str());
            return 2;
        }
    }
    // Every line of the run, for the dumps.
    engine::LogCapture runLog;
    if (!line.lang.empty()) LangProxy::Instance().SetLanguageOverride(line.lang);
    if (line.autoplay) LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME = true;

    engine::HostOptions options = line.host;
    options.letterboxColor = kLetterboxColor;
    // Headless without a picture to take, nobody sees a frame: skip drawing them.
    if (options.headless && line.screenshot.empty() && line.script.empty()) options.render = false;
    if (!options.dataDir.empty()) engine::Paths::SetOverride(options.dataDir);
    // The build folder's "res" beside the program, or an installed prefix's share/vantle-puzzle.
    engine::Resources::SetRoot(FindResourceRoot(engine::Resources::DefaultRoot().parent_path()));
    OpenLogFile();
    const char* backendSettings = std::getenv(ThirdInnerSdk::VeskoDefine::kSettingsEnv);
    ConfigureBackend(line, backendSettings ? backendSettings : "");

    // The launch art decodes on a thread of its own while the window opens: the player sees it sooner.
    if (!options.headless && !line.demo && line.scene.empty())
        engine::PrefetchPictures(engine::TemplateSpritePaths(std::string("Scene/") + LocalGlobalSetting::SCENE_LAUNCHER));
    engine::Host host(options);
    if (!host.Open()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, host.LastError().c_str());
        return 1;
    }
    const char* adSettings = std::getenv(AdSettings::kSettingsEnv);
    ConfigureAds(line, adSettings ? adSettings : "", host.Seed());
    engine::UiSystem::Of(host.GetEngine()).Renderer().SetBackdrop(DrawCanvas);
    QuitOnSignals(host.GetEngine());
    desktop::SetUpWindow(host, engine::Resources::Root() / kWindowIcon);
    RegisterGameComponents();
    // Keys and a game controller's buttons can play too; nothing shows until one is pressed.
    UI::KeyFocus::Install(host.GetEngine());
    if (line.demo) {
        OpenDemo(host.GetEngine());
    } else if (line.scene.empty()) {
        OpenGame(host.GetEngine());
    } else if (!OpenScene(host, line.scene)) {
        std::fprintf(stderr, "%s: there is no scene Scene/%s\n", kProgram, line.scene.c_str());
        engine::Log::CloseFile();
        return 1;
    }

    int status = 0;
    const std::filesystem::path& screenshot = line.screenshot;
    if (!line.script.empty()) {
        ScriptRunner runner(host, [&](const std::filesystem::path& file) {
            return WriteDump(host.GetEngine(), &runLog, file);
        });
        if (!runner.Run(script.commands)) {
            std::fprintf(stderr, "%s: script %s: %s\n", kProgram, line.script.string().c_str(),
                         runner.Error().c_str());
            status = 1;
        }
        // A script run ends with the script, or at --quit-after when that is later.
        const double now = host.GetEngine().Time();
        if (status == 0 && line.host.quitAfter && *line.host.quitAfter > now)
            ScriptRunner::Wait(host, *line.host.quitAfter - now);
        if (!screenshot.empty() && !ScriptRunner::TakeScreenshot(host, screenshot)) {
            std::fprintf(stderr, "%s: the screenshot %s was not written\n", kProgram, screenshot.string().c_str());
            if (status == 0) status = 1;
        }
        // The end of a script is the end of the run: the game stores its record and settings as on any quit.
        if (!host.GetEngine().IsQuitting()) host.GetEngine().BeginQuit();
    } else {
        // The run's last frame is the one that brings the clock to --quit-after: that is the one pictured.
        auto written = std::make_shared<bool>(false);
        if (!screenshot.empty())
            engine::ScheduleScreenshot(host.GetEngine(), *line.host.quitAfter, screenshot,
                                       [written](bool ok) { *written = ok; });
        status = host.Run();
        if (!screenshot.empty() && !*written) {
            std::fprintf(stderr, "%s: the screenshot %s was not written\n", kProgram, screenshot.string().c_str());
            if (status == 0) status = 1;
        }
    }
    if (!line.dump.empty() && !WriteDump(host.GetEngine(), &runLog, line.dump)) {
        std::fprintf(stderr, "%s: the dump %s was not written\n", kProgram, line.dump.string().c_str());
        if (status == 0) status = 1;
    }
    engine::Log::CloseFile();
    return status;
}
