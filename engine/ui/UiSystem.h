#pragma once
// The UI's per-engine services: the renderer that draws canvases in the Render phase, the event system that
// turns the host's pointer and key events into UI events, the layout pass, and the screen size the UI lays
// out against. An engine service: made on first use (any canvas or graphic asks for it) and freed with its engine,
// before the host frees the SDL renderer.

#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace engine {

class Engine;
class EventSystem;
class UiRenderer;
class Input;

class UiSystem {
public:
    // Made by Engine::Service; use Of().
    explicit UiSystem(Engine& engine);
    // The engine's UI services, made and hooked into its frame on first call.
    static UiSystem& Of(Engine& engine);
    // The engine's UI services if made already, else nullptr (never makes them).
    static UiSystem* Find(const Engine& engine);

    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    Engine& GetEngine() const { return engine_; }
    UiRenderer& Renderer() { return *renderer_; }
    EventSystem& Events() { return *events_; }
    Input& Keys() { return *input_; }

    // The screen in pixels: the engine's drawing canvas (the design size) unless set for a test or a device size.
    Vector2 ScreenSize() const;
    // Lays out and draws as if the screen had `size` pixels; {0, 0} goes back to the engine's canvas.
    void SetScreenSize(Vector2 size) { screenOverride_ = size; }

    // Runs the layout components (layout groups, content size fitters, scroll views) over the whole tree now.
    // The renderer and the event system call it before they look at rectangles.
    void RunLayout();

private:
    Engine& engine_;
    Vector2 screenOverride_{};
    std::unique_ptr<UiRenderer> renderer_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<Input> input_;
    bool inLayout_ = false;
    std::uint64_t laidOutFrame_ = 0;  // the frame whose Render phase has run the layout already
};

}  // namespace engine
