#pragma once
// The host runs an Engine: in a resizable window, or headless on a software canvas of the design size. The
// program names itself and its design through the options (title, design size); the defaults are neutral.
//
//   engine::HostOptions options;
//   options.headless = true;
//   options.seed = 7;
//   engine::Host host(options);
//   if (!host.Open()) { /* host.LastError() says why */ }
//   host.RunFrames(60);   // or RunFor(seconds), Step(), Run()
//
// Both modes poll SDL events in the Input phase and draw in the Render phase with Renderer(): the host clears to
// the letterbox colour, the Render hooks draw in design pixels (options.designSize, y down), and the host presents.
// The windowed loop sleeps while nothing moves (see Engine::WantsNextFrame) and caps the frame rate.

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

enum class RendererChoice { Auto, Software, Accelerated };

struct HostOptions {
    bool headless = false;
    float fixedDelta = 1.0f / 60.0f;        // seconds per frame of Step(), RunFrames(), RunFor() and headless Run()
    std::optional<std::uint64_t> seed;      // none: a fresh seed per run (logged, so a run can be replayed)
    std::filesystem::path dataDir;          // moves the config and data folders (Paths::SetOverride); empty: XDG
    std::optional<double> quitAfter;        // Run() begins quitting after this many seconds of real engine time
    // The drawing canvas in design pixels: the headless canvas, the window's logical size, Engine::ScreenSize().
    Vector2Int designSize{kDefaultScreenWidth, kDefaultScreenHeight};
    // The window's first size; the design is scaled to fit and letterboxed.
    int windowWidth = kDefaultScreenWidth / 2;
    int windowHeight = kDefaultScreenHeight / 2;
    std::string title = "Untitled";
    Color letterboxColor = Color::Black();  // what the Render phase clears to
    bool render = true;                     // false: skip the Render phase (long headless runs that never draw)
    bool realPace = false;                  // headless: each frame waits until the wall clock reaches its time
    // The window's renderer: Auto takes the accelerated one only on a real GPU (a software GL such as llvmpipe
    // is several times slower than SDL's own software renderer), else software.
    RendererChoice renderer = RendererChoice::Auto;
    // Where the picture stays between frames (SDL's software renderer, the headless canvas), a frame draws and
    // presents again only what changed since the last, or nothing; the accelerated renderer always draws whole.
    bool partialRedraw = false;
};

class Host {
public:
    explicit Host(HostOptions options = {});
    // Frees the engine first (its components may own renderer resources), then the renderer and the window.
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Starts SDL and makes the window (or the headless canvas) and the renderer. False with LastError() when it
    // cannot; without a display the windowed mode fails here.
    bool Open();
    bool IsOpen() const { return open_; }
    const std::string& LastError() const { return error_; }

    Engine& GetEngine() { return *engine_; }
    const HostOptions& Options() const { return options_; }
    // The seed the engine's generator started from.
    std::uint64_t Seed() const { return seed_; }
    SDL_Renderer* Renderer() const { return renderer_; }
    SDL_Window* Window() const { return window_; }
    // The headless drawing surface (ARGB8888, options.designSize); nullptr in windowed mode.
    SDL_Surface* Canvas() const { return canvas_; }

    // One frame of options.fixedDelta.
    void Step();
    // Frames of options.fixedDelta; stops early once the engine is quitting.
    void RunFrames(int count);
    // Enough frames of options.fixedDelta to cover `seconds`; stops early once the engine is quitting.
    void RunFor(double seconds);
    // The window fills the screen it is on (true) or goes back to its size (false); false when there is no window
    // or the system refused (logged).
    bool SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    // The window's icon from a PNG file; false (logged) when there is no window or the picture cannot be read.
    bool SetWindowIcon(const std::filesystem::path& png);

    // The main loop: until the engine quits (SDL_QUIT, Engine::BeginQuit) or options.quitAfter has passed.
    // Headless it steps options.fixedDelta as fast as it can; windowed it steps real time. Returns the exit status.
    int Run();
    // In a window: the loop of Run() for `seconds` of real engine time (frames only while something moves), then
    // back to the caller without quitting. Headless: RunFor.
    void RunWindowedFor(double seconds);

    // What the frames since the host opened did: drawn whole, drawn in parts (rectangles presented), and
    // stepped without drawing anything (nothing changed, or an idle wake).
    struct FrameCounts {
        std::uint64_t frames = 0, whole = 0, parts = 0, rects = 0;
    };
    FrameCounts Counts() const { return counts_; }

private:
    struct Events;

    void PumpEvents();
    void Dispatch(const void* sdlEvent);
    void UpdateBackground();
    void BeginRender();
    void EndRender();
    void PresentPart(const RedrawPlan& part);
    bool firstFrameShown_ = false;
    bool QuitAfterPassed();
    int RunWindowed(std::optional<double> until = std::nullopt);

    HostOptions options_;
    std::uint64_t seed_ = 0;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Events> events_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* canvas_ = nullptr;
    std::uint32_t initFlags_ = 0;
    std::uint32_t wakeEventType_ = 0;
    bool open_ = false;
    bool minimized_ = false;
    bool focused_ = true;
    bool appBackground_ = false;
    std::optional<std::chrono::steady_clock::time_point> paceStart_;  // the wall-clock time of frame 0 (realPace)
    std::uint64_t pacedFrames_ = 0;
    bool renderErrorLogged_ = false;
    bool playerInput_ = false;  // an event (other than a bare pointer move) came in this frame
    FrameCounts counts_;
    std::string error_;
};

}  // namespace engine
