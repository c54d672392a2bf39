#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiComponents.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// The services of each engine, by engine. The engine owns them through its frame hooks (the Render hook holds
// the last strong reference), so they go when its hooks go: after its tree, before the host's SDL renderer.
struct Registered {
    const Engine* engine;
    std::weak_ptr<UiSystem> system;
};

std::vector<Registered>& Registry() {
    static std::vector<Registered> registry;
    return registry;
}

}  // namespace

struct UiSystemAccess {
    static std::shared_ptr<UiSystem> Make(Engine& engine) { return std::shared_ptr<UiSystem>(new UiSystem(engine)); }
};

UiSystem::UiSystem(Engine& engine)
    : engine_(engine), renderer_(std::make_unique<UiRenderer>(*this)), events_(std::make_unique<EventSystem>(*this)),
      input_(std::make_unique<Input>(engine)) {}

UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Find(const Engine& engine) {
    for (const Registered& entry : Registry()) {
        if (entry.engine != &engine) continue;
        // A dead entry may share the address of an engine that came later: only a live one counts.
        if (auto system = entry.system.lock()) return system.get();
    }
    return nullptr;
}

UiSystem& UiSystem::Of(Engine& engine) {
    if (UiSystem* found = Find(engine)) return *found;
    RegisterUiComponents();
    auto& registry = Registry();
    std::erase_if(registry, [](const Registered& entry) { return entry.system.expired(); });
    std::shared_ptr<UiSystem> system = UiSystemAccess::Make(engine);
    system->Install(system);
    registry.push_back({&engine, system});
    return *system;
}

void UiSystem::Install(const std::shared_ptr<UiSystem>& self) {
    std::weak_ptr<UiSystem> weak = self;
    engine_.onPointer.Subscribe([weak](const PointerEvent& event) {
        if (auto system = weak.lock()) system->events_->OnPointer(event);
    });
    engine_.onKey.Subscribe([weak](const KeyEvent& event) {
        if (auto system = weak.lock()) {
            system->input_->OnKey(event);
            system->events_->OnKey(event);
        }
    });
    engine_.onSdlEvent.Subscribe([weak](const SDL_Event& event) {
        if (auto system = weak.lock()) system->events_->OnSdlEvent(event);
    });
    engine_.AddFrameHook(FramePhase::Input, [weak] {
        if (auto system = weak.lock()) system->events_->DeliverInjected();
    });
    // Without drawing, layout still runs once a frame (rectangles are read by game code and hit tests).
    engine_.AddFrameHook(FramePhase::LateUpdate, [weak] {
        if (auto system = weak.lock(); system && !system->engine_.RenderingEnabled()) system->RunLayout();
    });
    // The one strong reference: it lives as long as the engine's hooks.
    engine_.AddFrameHook(FramePhase::Render, [self] {
        self->RunLayout();
        self->renderer_->Render(self->engine_.Renderer());
    });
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
