/*
 * Runs the frames of an engine and its life from construction to teardown. Step moves the clocks,
 * then goes through a fixed order of phases from input to drawing, with component callbacks and
 * scheduler work ahead of the hooks of the same phase. Components are reached through handles, so
 * a callback may destroy others on the way. Requests for more frames collect in flags and a due
 * time, from which WantsNextFrame and NextFrameDue answer.
 */
#include "engine/core/Engine.h"

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kPhaseShift = 56;  // a frame hook id carries its phase in the top byte

}  // namespace

namespace {
// Live engines, newest last. Normally one; a test may make a second inside the first.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}
}  // namespace

std::string_view FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input: return "Input";
        case FramePhase::Update: return "Update";
        case FramePhase::Routines: return "Routines";
        case FramePhase::Timers: return "Timers";
        case FramePhase::Tweens: return "Tweens";
        case FramePhase::MainThreadQueue: return "MainThreadQueue";
        case FramePhase::LateUpdate: return "LateUpdate";
        case FramePhase::EndOfFrame: return "EndOfFrame";
        case FramePhase::Destruction: return "Destruction";
        case FramePhase::Render: return "Render";
    }
    return "?";
}

Engine::Engine(EngineOptions options) : options_(options), random_(options.seed) {
    // Listed first, so Current() already answers this engine while the scheduler and the root
    // nodes are built.
    LiveEngines().push_back(this);
    scheduler_ = std::make_unique<detail::RoutineScheduler>(*this);
    sceneRoot_ = std::unique_ptr<Node>(new Node(*this, "Scene"));
    persistentRoot_ = std::unique_ptr<Node>(new Node(*this, "Persistent"));
}

Engine::~Engine() {
    // Quitting from here on, so singletons asked for during teardown answer none.
    quitting_ = true;
    tearingDown_ = true;
    scheduler_->StopAll();
    Node* roots[] = {sceneRoot_.get(), persistentRoot_.get()};
    for (Node* root : roots) {
        root->destroying_ = true;
        Reconcile(*root);
    }
    for (Node* root : roots) NotifyDestroyed(*root);
    // Stops routines that the teardown callbacks above may have started.
    scheduler_->StopAll();
    for (Node* root : roots) ReleaseHandles(*root);
    // Free the nodes while the roots still stand, in case a destructor asks the engine something.
    for (Node* root : roots)
        for (auto it = root->children_.rbegin(); it != root->children_.rend(); ++it) it->reset();
    sceneRoot_.reset();
    persistentRoot_.reset();
    scheduler_.reset();
    // From here Current() no longer answers this engine, so a service destructor cannot reach it
    // that way.
    std::erase(LiveEngines(), this);
    DestroyServices();
}

void* Engine::FindServiceSlot(const void* key) const {
    for (const ServiceSlot& slot : services_)
        if (slot.key == key) return slot.object;
    return nullptr;
}

void Engine::DestroyServices() {
    // Newest first; one made by a destructor here is destroyed in its turn. Their frame hooks stay behind
    // but never run again: the engine takes no more frames.
    while (!services_.empty()) {
        // Copied and popped before the call: the destructor may add a service and move the
        // vector's storage, and a lookup of this key no longer finds the object being destroyed.
        const ServiceSlot slot = services_.back();
        services_.pop_back();
        slot.destroy(slot.object);
    }
}

Engine* Engine::Current() { return LiveEngines().empty() ? nullptr : LiveEngines().back(); }

// ---- The frame -------------------------------------------------------------------------------------------------

void Engine::Step(float dt) {
    // A hook or callback that steps again would restart the phases inside the running one, so the
    // nested call is refused.
    if (inFrame_) {
        Log::Error("Engine::Step was called from inside a frame; ignored");
        return;
    }
    if (tearingDown_) return;
    if (!std::isfinite(dt) || dt < 0.0f) {
        Log::Warning("Engine::Step: frame delta " + std::to_string(dt) + " is not a duration; using 0");
        dt = 0.0f;
    }
    inFrame_ = true;
    // Cleared before any phase runs, so what this frame asks for is still set when WantsNextFrame
    // and NextFrameDue are read after it.
    wantFrame_ = false;
    wantWork_ = false;
    frameDue_ = -1.0;
    wakeRequested_.store(false);

    ++frameCount_;
    // With dt 0.02 and a time scale of 0.5, unscaled time grows by 0.02 and game time by 0.01.
    unscaledDeltaTime_ = dt;
    deltaTime_ = dt * timeScale_;
    unscaledTime_ += dt;
    time_ += deltaTime_;

    phase_ = FramePhase::Input;
    if (host_.pumpEvents) host_.pumpEvents();
    RunHooks(FramePhase::Input);

    phase_ = FramePhase::Update;
    RunUpdatePhase();
    RunHooks(FramePhase::Update);

    phase_ = FramePhase::Routines;
    scheduler_->RunFrameWaits();
    RunHooks(FramePhase::Routines);

    phase_ = FramePhase::Timers;
    RunHooks(FramePhase::Timers);
    phase_ = FramePhase::Tweens;
    RunHooks(FramePhase::Tweens);
    phase_ = FramePhase::MainThreadQueue;
    RunHooks(FramePhase::MainThreadQueue);

    phase_ = FramePhase::LateUpdate;
    RunLateUpdatePhase();
    RunHooks(FramePhase::LateUpdate);

    phase_ = FramePhase::EndOfFrame;
    scheduler_->RunEndOfFrame();
    RunHooks(FramePhase::EndOfFrame);

    phase_ = FramePhase::Destruction;
    RunDestructionPhase();
    RunHooks(FramePhase::Destruction);

    phase_ = FramePhase::Render;
    if (renderingEnabled_) {
        redraw_ = RedrawPlan{};
        // A partial redraw needs a host that can present it, a planner, and no render hooks;
        // otherwise the default plan stands.
        if (host_.presentPart && redrawPlanner_ && renderHooks_.empty()) {
            // Asked on every drawn frame, even one that must be whole, so it always compares with the last.
            redraw_ = redrawPlanner_();
            if (redrawWhole_) redraw_ = RedrawPlan{};
        }
        redrawWhole_ = false;
        if (redraw_.kind == RedrawPlan::Kind::Part) {
            RunHooks(FramePhase::Render);
            host_.presentPart(redraw_);
        } else if (redraw_.kind == RedrawPlan::Kind::Whole) {
            if (host_.beginRender) host_.beginRender();
            RunHooks(FramePhase::Render);
            if (host_.endRender) host_.endRender();
        }
        // Kept with its frame number, so WantsNextFrame can tell a plan of the latest frame from a
        // stale one left while rendering was off.
        lastRedraw_ = redraw_;
        lastRedrawFrame_ = frameCount_;
        redraw_ = RedrawPlan{};
    }

    scheduler_->Compact();
    inFrame_ = false;
}

FrameHookId Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    const int index = static_cast<int>(phase);
    if (index < 0 || index >= kFramePhaseCount) {
        Log::Error("AddFrameHook: no such frame phase " + std::to_string(index));
        return 0;
    }
    if (!hook) {
        Log::Error("AddFrameHook: empty hook for phase " + std::string(FramePhaseName(phase)));
        return 0;
    }
    const auto id = hooks_[static_cast<std::size_t>(index)].Subscribe(std::move(hook));
    // Adding 1 keeps the id from being 0 for phase index 0. Index 2 with subscription 5 gives 3 in
    // the top byte and 5 below it, which RemoveFrameHook splits again. Subscription ids must stay
    // below 2^56.
    return (static_cast<FrameHookId>(index + 1) << kPhaseShift) | id;
}

bool Engine::RemoveFrameHook(FrameHookId id) {
    std::erase(renderHooks_, id);
    const auto index = static_cast<int>(id >> kPhaseShift) - 1;
    if (index < 0 || index >= kFramePhaseCount) return false;
    return hooks_[static_cast<std::size_t>(index)].Unsubscribe(id & ((FrameHookId{1} << kPhaseShift) - 1));
}

FrameHookId Engine::AddRenderHook(std::function<void(SDL_Renderer*)> draw) {
    if (!draw) {
        Log::Error("AddRenderHook: empty hook");
        return 0;
    }
    // The renderer is looked up at each draw, so a hook may be added before a host is attached and
    // is skipped while there is none.
    const FrameHookId id = AddFrameHook(FramePhase::Render, [this, draw = std::move(draw)] {
        if (host_.renderer) draw(host_.renderer);
    });
    if (id != 0) renderHooks_.push_back(id);
    return id;
}

void Engine::RunHooks(FramePhase phase) { hooks_[static_cast<std::size_t>(phase)].Invoke(); }

// Depth first: a node's components come before those of its children, so a node with a1 and a2 and
// a child with b1 gives a1, a2, b1. An inactive or dying node drops its whole subtree.
void Engine::CollectFrameList(const Node& node, std::vector<Handle<Component>>& out) {
    if (!node.activeSelf_ || node.destroying_) return;
    for (const auto& component : node.components_)
        if (component && component->enableNotified_) out.emplace_back(component.get());
    for (const auto& child : node.children_)
        if (child) CollectFrameList(*child, out);
}

void Engine::BuildFrameList() {
    frameList_.clear();
    CollectFrameList(*sceneRoot_, frameList_);
    CollectFrameList(*persistentRoot_, frameList_);
}

void Engine::RunUpdatePhase() {
    // Everything active at the start of the phase starts first, then updates; whatever a Start or an Update
    // creates waits for the next frame.
    BuildFrameList();
    for (const auto& handle : frameList_) {
        Component* component = handle.Get();
        // An earlier Start in this loop may have destroyed or disabled this one, so its state is
        // checked again.
        if (!component || component->started_ || !component->enableNotified_) continue;
        component->started_ = true;
        CallHook(*component, &Component::Start, "Start");
    }
    for (const auto& handle : frameList_) {
        Component* component = handle.Get();
        // A component disabled before its Start could run is passed over here too, even if a later
        // Start enabled it again.
        if (!component || !component->started_ || !component->enableNotified_) continue;
        CallHook(*component, &Component::Update, "Update");
    }
}

void Engine::RunLateUpdatePhase() {
    BuildFrameList();
    for (const auto& handle : frameList_) {
        Component* component = handle.Get();
        if (!component || !component->started_ || !component->enableNotified_) continue;
        CallHook(*component, &Component::LateUpdate, "LateUpdate");
    }
}

// ---- Time ------------------------------------------------------------------------------------------------------

void Engine::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::Warning("time scale " + std::to_string(scale) + " is not allowed; using 0");
        scale = 0.0f;
    }
    if (scale != timeScale_) MarkChanged();  // what waits for game time is due at another moment
    timeScale_ = scale;
}

void Engine::SetTargetFrameRate(int framesPerSecond) {
    if (framesPerSecond <= 0) {
        Log::Warning("target frame rate " + std::to_string(framesPerSecond) + " ignored");
        return;
    }
    targetFrameRate_ = framesPerSecond;
}

// ---- Routines --------------------------------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Routine routine) { return scheduler_->Start(std::move(routine), nullptr); }

bool Engine::StopRoutine(RoutineHandle routine) { return scheduler_->Stop(routine); }

std::size_t Engine::RoutineCount() const { return scheduler_->LiveCount(); }

// ---- Application state -----------------------------------------------------------------------------------------

std::vector<Handle<Component>> Engine::ActiveComponents() const {
    // A list of its own: these notices may arrive from inside a frame's traversal.
    std::vector<Handle<Component>> out;
    CollectFrameList(*sceneRoot_, out);
    CollectFrameList(*persistentRoot_, out);
    return out;
}

void Engine::BeginQuit() {
    if (quitting_) return;
    // Set before the notices, so a handler that calls BeginQuit again returns at once.
    quitting_ = true;
    for (const auto& handle : ActiveComponents())
        if (Component* component = handle.Get(); component && component->enableNotified_)
            CallHook(*component, &Component::OnApplicationQuit, "OnApplicationQuit");
    onApplicationQuit.Invoke();
    Wake();
}

void Engine::NotifyApplicationPause(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    for (const auto& handle : ActiveComponents())
        if (Component* component = handle.Get(); component && component->enableNotified_)
            CallHook(*component, &Component::OnApplicationPause, paused, "OnApplicationPause");
    onApplicationPause.Invoke(paused);
    MarkChanged();
}

void Engine::NotifyApplicationFocus(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    for (const auto& handle : ActiveComponents())
        if (Component* component = handle.Get(); component && component->enableNotified_)
            CallHook(*component, &Component::OnApplicationFocus, focused, "OnApplicationFocus");
    onApplicationFocus.Invoke(focused);
    MarkChanged();
}

// ---- Idle and host ---------------------------------------------------------------------------------------------

bool Engine::WantsNextFrame() const {
    // Pending work, a wake or queued destruction asks for a frame even when the last redraw was
    // hidden.
    if (wantWork_ || wakeRequested_.load() || !destroyQueue_.empty()) return true;
    if (lastRedrawFrame_ == frameCount_ && lastRedraw_.hidden) return false;
    return wantFrame_ || scheduler_->NeedsNextFrame();
}

void Engine::KeepAnimatingAt(double unscaledTime) {
    // Written as a negated comparison so that NaN, like a moment already reached, asks for work
    // now.
    if (!(unscaledTime > unscaledTime_)) {
        KeepWorking();
        return;
    }
    // Keeps the earliest request, with a negative value for none: 5.0 and then 3.0 leaves 3.0.
    if (frameDue_ < 0.0 || unscaledTime < frameDue_) frameDue_ = unscaledTime;
}

void Engine::KeepAnimatingAtGameTime(double gameTime) {
    // Game time is turned into real time at the present scale: at game time 10, unscaled time 20
    // and scale 0.5, a target of 11 falls due at 22. At scale 0 a later target records nothing;
    // SetTimeScale marks a change when the scale moves.
    if (!(gameTime > time_)) KeepWorking();
    else if (timeScale_ > 0.0f) KeepAnimatingAt(unscaledTime_ + (gameTime - time_) / timeScale_);
}

double Engine::NextFrameDue() const {
    const double routines = scheduler_->NextDue();
    // Negative means nothing is due on that side, so it must not enter the minimum.
    if (routines < 0.0) return frameDue_;
    return frameDue_ < 0.0 ? routines : std::min(routines, frameDue_);
}

void Engine::Wake() {
    // Set before the callback, so a host woken by it finds WantsNextFrame true. The lock is held
    // during the call, so DetachHost cannot clear wake_ while it runs; the callback must not call
    // Wake, AttachHost or DetachHost, as the mutex is not recursive.
    wakeRequested_.store(true);
    std::lock_guard<std::mutex> lock(wakeMutex_);
    if (wake_) wake_();
}

void Engine::AttachHost(HostLink link) {
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        // Copied before link is moved from below. The lock covers wake_, which Wake may read from
        // another thread; host_ is used without one.
        wake_ = link.wake;
    }
    host_ = std::move(link);
    MarkChanged();
}

void Engine::DetachHost() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        wake_ = nullptr;
    }
    host_ = HostLink{};
}

}  // namespace engine
