#include "engine/core/Host.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string_view>
#include <random>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr int kIdleWaitMs = 250;          // longest sleep while nothing moves (keeps the clocks roughly current)
constexpr double kMaxFrameDelta = 1.0 / 3;
// Slow motion (a pulse) is drawn at fewer frames: while the frames step under an output pixel (which does not
// show), each next one comes a frame time later, up to this many frame times apart, as long as a step stays
// within kSlowStep output pixels (a frame time sooner again when it steps further, at once when it steps twice
// as far or anything else changes): what is drawn steps by about a pixel, as it would at the full rate.
constexpr int kMaxSpacing = 4;
constexpr float kSlowStep = 1.0f;  // a long stall (a drag of the window, a debugger) counts as this much
constexpr int kMinWindowWidth = 180;
constexpr int kMinWindowHeight = 320;

std::uint64_t FreshSeed() {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return ((std::uint64_t{device()} << 32) | device()) ^ now;
}

// The name of the GL implementation behind an OpenGL renderer (its context is current once it is made), or "".
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).rfind("opengl", 0) != 0)
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// A GL that draws on the processor: slower than SDL's software renderer, not a GPU.
bool IsSoftwareGl(const std::string& glName) {
    std::string lower = glName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

// False when the machine shows no graphics device a GPU driver would open (Linux: the DRM nodes, NVIDIA's own):
// then any accelerated renderer is a software GL, and trying one first costs a tenth of a second at start.
bool MayHaveGpu() {
#ifdef __linux__
    std::error_code ignored;
    return std::filesystem::exists("/dev/dri", ignored) || std::filesystem::exists("/dev/nvidia0", ignored);
#else
    return true;
#endif
}

std::string SdlError() {
    const char* error = SDL_GetError();
    return error && *error ? error : "unknown SDL error";
}

}  // namespace

// SDL events the host has taken off the queue while waiting, to hand over at the next Input phase.
struct Host::Events {
    std::vector<SDL_Event> pending;
};

Host::Host(HostOptions options) : options_(std::move(options)), events_(std::make_unique<Events>()) {
    if (!std::isfinite(options_.fixedDelta) || options_.fixedDelta <= 0.0f || options_.fixedDelta > 1.0f) {
        Log::Warning("frame delta " + std::to_string(options_.fixedDelta) + " s is not usable; using 1/60 s");
        options_.fixedDelta = 1.0f / 60.0f;
    }
    if (options_.designSize.x <= 0 || options_.designSize.y <= 0) {
        Log::Warning("design size " + std::to_string(options_.designSize.x) + " x " +
                     std::to_string(options_.designSize.y) + " is not usable; using " +
                     std::to_string(kDefaultScreenWidth) + " x " + std::to_string(kDefaultScreenHeight));
        options_.designSize = {kDefaultScreenWidth, kDefaultScreenHeight};
    }
    if (options_.windowWidth <= 0 || options_.windowHeight <= 0) {
        options_.windowWidth = options_.designSize.x / 2;
        options_.windowHeight = options_.designSize.y / 2;
    }
    if (!options_.dataDir.empty()) Paths::SetOverride(options_.dataDir);
    seed_ = options_.seed ? *options_.seed : FreshSeed();
    engine_ = std::make_unique<Engine>(EngineOptions{seed_});
    engine_->SetRenderingEnabled(options_.render);
}

Host::~Host() {
    engine_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (canvas_) SDL_FreeSurface(canvas_);
    if (initFlags_) SDL_QuitSubSystem(initFlags_);
}

bool Host::Open() {
    if (open_) return true;
    if (options_.headless) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            error_ = "cannot start SDL events (" + SdlError() + ")";
            return false;
        }
        initFlags_ = SDL_INIT_EVENTS;
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, options_.designSize.x, options_.designSize.y, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        if (!canvas_) {
            error_ = "cannot make the drawing canvas (" + SdlError() + ")";
            return false;
        }
        renderer_ = SDL_CreateSoftwareRenderer(canvas_);
        if (!renderer_) {
            error_ = "cannot make the software renderer (" + SdlError() + ")";
            return false;
        }
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = "cannot open a window (" + SdlError() + "); is there a display? Use --headless to run without one.";
            return false;
        }
        initFlags_ = SDL_INIT_VIDEO;
        // Without a display SDL quietly falls back to drivers that show nothing; only take those when asked for.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* requested = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(requested && *requested)) {
            error_ = "cannot open a window: no display found (DISPLAY and WAYLAND_DISPLAY are not usable). "
                     "Use --headless to run without one.";
            return false;
        }
        if (!SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear")) Log::Warning("smooth scaling is not available");
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options_.windowWidth, options_.windowHeight, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error_ = "cannot open a window (" + SdlError() + ")";
            return false;
        }
        SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
        if (options_.renderer == RendererChoice::Auto && !MayHaveGpu())
            Log::Info("no graphics device; drawing with SDL's software renderer");
        else if (options_.renderer != RendererChoice::Software) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!renderer_) Log::Warning("no accelerated renderer (" + SdlError() + "); drawing in software");
        }
        if (renderer_ && options_.renderer == RendererChoice::Auto) {
            const std::string gl = GlRendererName(renderer_);
            if (IsSoftwareGl(gl)) {
                Log::Info("the accelerated renderer is a software GL (" + gl + "); drawing with SDL's software renderer");
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
            }
        }
        if (!renderer_) {
            // SDL would show the software picture through a GL texture, which on a software GL costs more than
            // the drawing; the window system's own image is cheaper, and can take only the part that changed.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer_) {
            error_ = "cannot make a renderer for the window (" + SdlError() + ")";
            return false;
        }
        // The design is drawn at its own size and scaled to the window with bars; pointer events arrive scaled back.
        if (SDL_RenderSetLogicalSize(renderer_, options_.designSize.x, options_.designSize.y) != 0) {
            error_ = "cannot scale the design to the window (" + SdlError() + ")";
            return false;
        }
    }

    const Uint32 wakeType = SDL_RegisterEvents(1);
    if (wakeType == static_cast<Uint32>(-1)) {
        Log::Warning("no SDL event left for waking the loop; it wakes on its own timer instead");
        wakeEventType_ = 0;
    } else {
        wakeEventType_ = wakeType;
    }

    HostLink link;
    link.pumpEvents = [this] { PumpEvents(); };
    link.beginRender = [this] { BeginRender(); };
    link.endRender = [this] { EndRender(); };
    if (wakeEventType_ != 0) {
        link.wake = [type = wakeEventType_] {
            SDL_Event wake{};
            wake.type = type;
            // Best effort: if the queue is full the loop still wakes on its idle timer.
            (void)SDL_PushEvent(&wake);
        };
    }
    SDL_RendererInfo info{};
    if (options_.partialRedraw && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        link.presentPart = [this](const RedrawPlan& part) { PresentPart(part); };
    link.renderer = renderer_;
    link.screenSize = options_.designSize;
    engine_->AttachHost(std::move(link));
    open_ = true;
    Log::Info(std::string(options_.headless ? "headless" : "windowed") + " host open, random seed " +
              std::to_string(seed_));
    return true;
}

// ---- Events ----------------------------------------------------------------------------------------------------

void Host::PumpEvents() {
    std::vector<SDL_Event> pending;
    pending.swap(events_->pending);
    for (const SDL_Event& event : pending) Dispatch(&event);
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) Dispatch(&event);
}

void Host::Dispatch(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (wakeEventType_ != 0 && event.type == wakeEventType_) return;
    Engine& engine = *engine_;
    if (event.type != SDL_MOUSEMOTION || event.motion.state != 0) playerInput_ = true;
    engine.onSdlEvent.Invoke(event);
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            engine.BeginQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            appBackground_ = true;
            UpdateBackground();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            appBackground_ = false;
            UpdateBackground();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    engine.NotifyApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    engine.NotifyApplicationFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    break;
                default:
                    break;
            }
            UpdateBackground();
            engine.RedrawWhole();  // exposed, resized or moved: draw it all again
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyEvent key;
            key.key = event.key.keysym.sym;
            key.scancode = event.key.keysym.scancode;
            key.down = event.type == SDL_KEYDOWN;
            key.repeat = event.key.repeat != 0;
            key.modifiers = event.key.keysym.mod;
            engine.onKey.Invoke(key);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // A game controller plays like the keyboard: the d-pad as arrows, A as Enter, B as the back key.
            KeyEvent key;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP: key.key = SDLK_UP; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: key.key = SDLK_DOWN; break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: key.key = SDLK_LEFT; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: key.key = SDLK_RIGHT; break;
                case SDL_CONTROLLER_BUTTON_A: key.key = SDLK_RETURN; break;
                case SDL_CONTROLLER_BUTTON_B: key.key = SDLK_ESCAPE; break;
                default: break;
            }
            if (key.key == 0) break;
            key.down = event.type == SDL_CONTROLLERBUTTONDOWN;
            engine.onKey.Invoke(key);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // With a logical size set, SDL has already turned window pixels into design pixels.
            PointerEvent pointer;
            int x = 0, y = 0;
            if (event.type == SDL_MOUSEMOTION) {
                pointer.action = PointerAction::Move;
                x = event.motion.x;
                y = event.motion.y;
                pointer.timestampMs = event.motion.timestamp;
            } else {
                pointer.action = event.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up;
                pointer.button = event.button.button;
                x = event.button.x;
                y = event.button.y;
                pointer.timestampMs = event.button.timestamp;
            }
            pointer.screenPosition = {static_cast<float>(x), static_cast<float>(y)};
            pointer.position = {static_cast<float>(x), static_cast<float>(options_.designSize.y - y)};
            engine.onPointer.Invoke(pointer);
            break;
        }
        default:
            break;
    }
}

void Host::UpdateBackground() { engine_->NotifyApplicationPause(minimized_ || !focused_ || appBackground_); }

// ---- Rendering -------------------------------------------------------------------------------------------------

void Host::BeginRender() {
    if (!renderer_) return;
    const Color& c = options_.letterboxColor;
    const auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    if (SDL_SetRenderDrawColor(renderer_, byte(c.r), byte(c.g), byte(c.b), byte(c.a)) != 0 ||
        SDL_RenderClear(renderer_) != 0) {
        if (!renderErrorLogged_) Log::Error("cannot clear the frame (" + SdlError() + ")");
        renderErrorLogged_ = true;
    }
}

void Host::EndRender() {
    if (!renderer_) return;
    ++counts_.whole;
    SDL_RenderPresent(renderer_);
    if (window_ && !firstFrameShown_) {
        // For the start-up benchmark: the wall clock in milliseconds, to compare with the moment of exec.
        firstFrameShown_ = true;
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        Log::Info("first frame shown at " + std::to_string(now.count()) + " ms");
    }
}

void Host::PresentPart(const RedrawPlan& part) {
    SDL_RenderFlush(renderer_);
    ++counts_.parts;
    counts_.rects += static_cast<std::uint64_t>(part.areaCount);
    if (!window_) return;  // the headless canvas has it now
    // Design pixels → window pixels: the design is scaled to fit and centred (see SDL_RenderSetLogicalSize).
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const double scale = std::min(double(w) / options_.designSize.x, double(h) / options_.designSize.y);
    const double left = (w - options_.designSize.x * scale) / 2, top = (h - options_.designSize.y * scale) / 2;
    std::array<SDL_Rect, RedrawPlan::kMaxAreas> rects{};
    int count = 0;
    for (int i = 0; i < part.areaCount; ++i) {
        const RedrawPlan::Area& area = part.areas[static_cast<std::size_t>(i)];
        const int x0 = std::max(0, static_cast<int>(std::floor(left + area.x * scale)) - 2);
        const int y0 = std::max(0, static_cast<int>(std::floor(top + area.y * scale)) - 2);
        const int x1 = std::min(w, static_cast<int>(std::ceil(left + (area.x + area.width) * scale)) + 2);
        const int y1 = std::min(h, static_cast<int>(std::ceil(top + (area.y + area.height) * scale)) + 2);
        if (x1 > x0 && y1 > y0) rects[static_cast<std::size_t>(count++)] = {x0, y0, x1 - x0, y1 - y0};
    }
    if (count == 0) return;
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), count) != 0) SDL_RenderPresent(renderer_);
}

// ---- Loops -----------------------------------------------------------------------------------------------------

bool Host::SetFullscreen(bool fullscreen) {
    if (!window_) return false;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("cannot change the window to ") + (fullscreen ? "full screen" : "a window") + ": " +
                     SDL_GetError());
        return false;
    }
    engine_->KeepAnimating();  // the letterbox changes: draw again
    return true;
}

bool Host::IsFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool Host::SetWindowIcon(const std::filesystem::path& png) {
    if (!window_) return false;
    SDL_Surface* icon = IMG_Load(png.c_str());
    if (!icon) {
        Log::Warning("cannot read the window icon " + png.string() + ": " + IMG_GetError());
        return false;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
    return true;
}

void Host::Step() {
    if (options_.headless && options_.realPace) {
        // Frame N starts no earlier than N frame times after the first, so game time keeps to the wall clock.
        const auto now = std::chrono::steady_clock::now();
        if (!paceStart_) paceStart_ = now;
        const auto due = *paceStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(pacedFrames_ * double(options_.fixedDelta)));
        if (due > now) std::this_thread::sleep_until(due);
        ++pacedFrames_;
    }
    engine_->Step(options_.fixedDelta);
}

void Host::RunFrames(int count) {
    for (int i = 0; i < count && !engine_->IsQuitting(); ++i) Step();
}

void Host::RunFor(double seconds) {
    if (!(seconds > 0.0)) return;
    RunFrames(static_cast<int>(std::ceil(seconds / options_.fixedDelta - 1e-6)));
}

bool Host::QuitAfterPassed() {
    if (!options_.quitAfter || engine_->UnscaledTime() < *options_.quitAfter) return false;
    engine_->BeginQuit();
    return true;
}

int Host::Run() {
    if (!open_ && !Open()) {
        Log::Error(error_);
        return 1;
    }
    if (!options_.headless) return RunWindowed();
    while (!engine_->IsQuitting()) {
        Step();
        QuitAfterPassed();
    }
    return 0;
}

void Host::RunWindowedFor(double seconds) {
    if (options_.headless || !open_) {
        RunFor(seconds);
        return;
    }
    (void)RunWindowed(engine_->UnscaledTime() + seconds);
}

int Host::RunWindowed(std::optional<double> until) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto now = [frequency] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    double frameStart = now();
    float delta = options_.fixedDelta;
    bool redraw = true;
    int spacing = 1;  // frame times from one frame to the next while only slow motion runs
    while (!engine_->IsQuitting()) {
        engine_->SetRenderingEnabled(redraw);
        playerInput_ = false;
        engine_->Step(delta);
        ++counts_.frames;
        if (engine_->LastRedrawFrame() == engine_->FrameCount()) {
            const float step = engine_->LastRedraw().step;
            if (step >= 0.0f && step < 1.0f) spacing = std::min(spacing + 1, kMaxSpacing);
            else if (step > kSlowStep && step <= 2.0f * kSlowStep) spacing = std::max(spacing - 1, 1);
            else if (!(step >= 1.0f && step <= kSlowStep)) spacing = 1;
        }
        if (playerInput_) spacing = 1;
        if (QuitAfterPassed() || engine_->IsQuitting()) break;
        if (until && engine_->UnscaledTime() >= *until) break;

        redraw = true;
        // Every change of this frame lay hidden under an opaque picture: the frames woken by the idle timer plan
        // again, to see the motion come out from under it.
        const bool hidden = engine_->LastRedrawFrame() == engine_->FrameCount() && engine_->LastRedraw().hidden;
        if (!engine_->WantsNextFrame()) {
            // Nothing moves: sleep until something happens (an event, a Wake), something asked for a frame at a
            // time (a timer, a routine's wait) or the idle timer runs out.
            int timeoutMs = kIdleWaitMs;
            bool due = false;
            std::optional<double> end = options_.quitAfter;
            if (until && (!end || *until < *end)) end = until;
            if (const double next = engine_->NextFrameDue(); next >= 0.0 && (!end || next < *end)) {
                end = next;
                due = true;
            }
            if (end) {
                const double left = *end - engine_->UnscaledTime();
                const int ms = std::clamp(static_cast<int>(std::ceil(left * 1000.0)), 1, kIdleWaitMs + 1);
                due = due && ms <= kIdleWaitMs;
                timeoutMs = std::min(ms, kIdleWaitMs);
            }
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, timeoutMs) == 1) {
                events_->pending.push_back(event);
            } else if (!due && !hidden) {
                // Woken by the idle timer alone: the clocks move, but nothing that draws has changed (everything
                // that moves keeps frames coming), so the picture on screen stays as it is.
                redraw = false;
            }
        }
        const double frameSeconds = spacing / static_cast<double>(std::max(1, engine_->TargetFrameRate()));
        // The rest of the frame time is spent waiting for events: a press or a key ends it, so a tap between slow
        // motion's spaced frames is answered at once.
        for (double left = frameSeconds - (now() - frameStart); left > 0.0; left = frameSeconds - (now() - frameStart)) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, std::max(1, static_cast<int>(left * 1000.0))) != 1) break;
            events_->pending.push_back(event);
            if (event.type != SDL_MOUSEMOTION) break;
        }
        const double next = now();
        delta = static_cast<float>(std::clamp(next - frameStart, 0.0, kMaxFrameDelta));
        frameStart = next;
    }
    // An idle wake's frame drew nothing; the frames stepped after this loop (a script's) draw again.
    engine_->SetRenderingEnabled(options_.render);
    return 0;
}

}  // namespace engine
