#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiComponents.h"

namespace engine {

UiSystem::UiSystem(Engine& engine)
    : engine_(engine), renderer_(std::make_unique<UiRenderer>(*this)), events_(std::make_unique<EventSystem>(*this)),
      input_(std::make_unique<Input>(engine)) {
    // The subscriptions and hooks go with the engine, like this service; they never run after it is gone.
    engine_.onPointer.Subscribe([this](const PointerEvent& event) { events_->OnPointer(event); });
    engine_.onKey.Subscribe([this](const KeyEvent& event) {
        input_->OnKey(event);
        events_->OnKey(event);
    });
    engine_.onSdlEvent.Subscribe([this](const SDL_Event& event) { events_->OnSdlEvent(event); });
    engine_.AddFrameHook(FramePhase::Input, [this] { events_->DeliverInjected(); });
    // Without drawing, layout still runs once a frame (rectangles are read by game code and hit tests).
    engine_.AddFrameHook(FramePhase::LateUpdate, [this] {
        if (!engine_.RenderingEnabled()) RunLayout();
    });
    // A host that keeps its frame asks first what changed; the layout runs once, before whichever comes first.
    engine_.SetRedrawPlanner([this] {
        RunLayout();
        laidOutFrame_ = engine_.FrameCount();
        return renderer_->Plan(engine_.Renderer());
    });
    engine_.AddFrameHook(FramePhase::Render, [this] {
        if (laidOutFrame_ != engine_.FrameCount()) RunLayout();
        renderer_->Render(engine_.Renderer());
    });
}

UiSystem::~UiSystem() { engine_.SetRedrawPlanner({}); }

UiSystem* UiSystem::Find(const Engine& engine) { return engine.FindService<UiSystem>(); }

UiSystem& UiSystem::Of(Engine& engine) {
    if (UiSystem* found = Find(engine)) return *found;
    RegisterUiComponents();
    return engine.Service<UiSystem>();
}

Vector2 UiSystem::ScreenSize() const {
    if (screenOverride_.x > 0.0f && screenOverride_.y > 0.0f) return screenOverride_;
    const Vector2Int size = engine_.ScreenSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

void UiSystem::RunLayout() {
    if (inLayout_) return;
    inLayout_ = true;
    LayoutUtility::Run(engine_);
    inLayout_ = false;
}

}  // namespace engine
