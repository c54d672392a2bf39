#pragma once
// The engine: clocks, the one random generator, the node tree (a scene root and a persistent root), the routine
// scheduler and the frame. Time moves only through Step(dt). Several engines may be made one after another in a
// process (tests do); Current() answers the live one. Main thread only, except Wake().
//
// One frame, Step(dt) (engine/README.md has the details):
//   Input → Update (Start, then Update, in tree order) → Routines → Timers → Tweens → MainThreadQueue →
//   LateUpdate → EndOfFrame → Destruction → Render
// In every phase the engine's own work runs first, then the hooks added for that phase, in the order added.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/RedrawPlan.h"
#include "engine/core/Node.h"
#include "engine/core/PlatformEvents.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;
struct SDL_Renderer;

namespace engine {

namespace detail {
class RoutineScheduler;
}

enum class FramePhase : int {
    Input = 0,            // host events (pointer, keys, window, quit), then input hooks
    Update = 1,           // component Start, then Update
    Routines = 2,         // routines waiting for the next frame, a time, a condition or another routine
    Timers = 3,
    Tweens = 4,
    MainThreadQueue = 5,
    LateUpdate = 6,
    EndOfFrame = 7,       // routines waiting for the end of the frame
    Destruction = 8,      // deferred destruction
    Render = 9,           // host clears, render hooks draw, host presents
};
inline constexpr int kFramePhaseCount = 10;
std::string_view FramePhaseName(FramePhase phase);

using FrameHookId = std::uint64_t;  // 0 is never a hook

// The drawing canvas of an engine without a host, in design pixels; a host sets its own (HostOptions).
inline constexpr int kDefaultScreenWidth = 720;
inline constexpr int kDefaultScreenHeight = 1280;

struct EngineOptions {
    std::uint64_t seed = 0;  // seed of the random generator
};

// What a host plugs into the engine; the Host sets it, a bare engine in a test runs without.
struct HostLink {
    std::function<void()> pumpEvents;   // start of the Input phase
    std::function<void()> beginRender;  // start of the Render phase (clear)
    std::function<void()> endRender;    // end of the Render phase (present)
    // Set when the drawing target keeps the last frame's pixels: then a frame may draw and present only a part
    // (no clear before it), through this.
    std::function<void(const RedrawPlan&)> presentPart;
    std::function<void()> wake;         // interrupts the host's idle wait; must be thread-safe
    SDL_Renderer* renderer = nullptr;
    Vector2Int screenSize{kDefaultScreenWidth, kDefaultScreenHeight};
};

// A per-engine service (see Engine::Service) that names a phase and a `Pump()` gets pumped in that phase of
// every frame, from the frame hook added when it is made.
template <typename T>
concept PumpedService = requires(T& service) {
    { T::kPhase } -> std::convertible_to<FramePhase>;
    service.Pump();
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    // Tears the tree down: OnDisable (children first), then OnDestroy, scene before persistent. No quit notices.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine (the newest, if a test made several), or nullptr when there is none.
    static Engine* Current();

    // ---- The frame ----
    // Runs one frame of `dt` seconds (negative or not finite: 0). Refused when called from inside a frame.
    void Step(float dt);
    // Runs `hook` in `phase` of every frame from the next phase run on. A hook added during its own phase
    // first runs in the next frame.
    FrameHookId AddFrameHook(FramePhase phase, std::function<void()> hook);
    // False when the id is unknown or already removed. Safe from inside any hook.
    bool RemoveFrameHook(FrameHookId id);
    // A Render-phase hook handed the renderer (skipped while there is none); remove it with RemoveFrameHook.
    FrameHookId AddRenderHook(std::function<void(SDL_Renderer*)> draw);
    bool InFrame() const { return inFrame_; }
    // The phase running now (meaningful while InFrame()).
    FramePhase Phase() const { return phase_; }
    // Turns the Render phase on or off (on by default); headless runs that never draw may turn it off.
    void SetRenderingEnabled(bool enabled) { renderingEnabled_ = enabled; }
    bool RenderingEnabled() const { return renderingEnabled_; }
    // The one who draws (the UI) says, at the start of the Render phase, what has changed since the frame last
    // drawn; only asked when the host can present a part and no AddRenderHook draws besides. A part is drawn
    // without clearing; nothing skips the Render phase's hooks and the present.
    void SetRedrawPlanner(std::function<RedrawPlan()> planner) { redrawPlanner_ = std::move(planner); }
    // The plan of this frame's Render phase (Whole outside of it, and whenever no planner is asked).
    const RedrawPlan& CurrentRedraw() const { return redraw_; }
    // The plan of the last frame that had a Render phase, and that frame's number.
    const RedrawPlan& LastRedraw() const { return lastRedraw_; }
    std::uint64_t LastRedrawFrame() const { return lastRedrawFrame_; }
    // The next frame draws everything (the window was exposed or resized).
    void RedrawWhole() {
        redrawWhole_ = true;
        MarkChanged();
    }

    // ---- Time ----
    // Game time: the sum of delta × time scale. Real time: the sum of the unscaled deltas.
    double Time() const { return time_; }
    double UnscaledTime() const { return unscaledTime_; }
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Frames stepped so far; during Step it counts the frame running (the first frame is 1).
    std::uint64_t FrameCount() const { return frameCount_; }
    float TimeScale() const { return timeScale_; }
    // 0 freezes game time (and every game-time wait); takes effect from the next frame. Negative: 0.
    void SetTimeScale(float scale);
    // Frames per second the windowed host aims for (60 by default).
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int framesPerSecond);

    // ---- Randomness ----
    Random& GetRandom() { return random_; }

    // ---- The tree ----
    // The roots are engine nodes without components; their children are the top-level nodes.
    Node& SceneRoot() { return *sceneRoot_; }
    Node& PersistentRoot() { return *persistentRoot_; }
    // A new active node, last child of `parent` (nullptr: top level of the scene).
    Node* CreateNode(std::string name, Node* parent = nullptr);
    // The node at a name path from the top level ("A/B/C", a leading "/" allowed): scene first, then persistent.
    Node* Find(std::string_view path) const;
    // Deferred destruction: disabled at once (OnDisable, routines stop), reads IsBeingDestroyed(), gets
    // OnDestroy and is freed in this frame's Destruction phase (or the next frame's, outside a frame).
    void Destroy(Node* node);
    void Destroy(Component* component);
    // Destroys every scene node (as Destroy); the persistent root and its nodes stay.
    void ClearScene();
    // How many times the scene was cleared (a new scene began): the renderer lets the old one's pictures go.
    std::uint64_t SceneClears() const { return sceneClears_; }
    // Moves `node` under the persistent root.
    void DontDestroyOnLoad(Node* node);
    // The first T in the scene, then under the persistent root (active nodes only unless includeInactive).
    template <typename T>
    T* FindComponent(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindComponents(bool includeInactive = false) const;

    // ---- Routines ----
    // A routine owned by the engine (no component): lives until it ends, is stopped, or the engine goes.
    RoutineHandle StartRoutine(Routine routine);
    // Stops any routine; false if it is not running.
    bool StopRoutine(RoutineHandle routine);
    std::size_t RoutineCount() const;

    // ---- Application state ----
    bool IsQuitting() const { return quitting_; }
    // Once: OnApplicationQuit to active components (tree order), then onApplicationQuit. The host's loop ends
    // after the current frame.
    void BeginQuit();
    bool IsApplicationPaused() const { return paused_; }
    // Background (true) / foreground (false): OnApplicationPause to active components, then onApplicationPause.
    // Repeating the current state does nothing.
    void NotifyApplicationPause(bool paused);
    bool IsApplicationFocused() const { return focused_; }
    void NotifyApplicationFocus(bool focused);

    Event<bool> onApplicationPause;
    Event<bool> onApplicationFocus;
    Event<> onApplicationQuit;
    // Raised by the host in the Input phase. Pointer positions are in design space (see PointerEvent).
    Event<const PointerEvent&> onPointer;
    Event<const KeyEvent&> onKey;
    // Every SDL event the host polls, before it is turned into the events above (text input and the rest).
    Event<const SDL_Event&> onSdlEvent;

    // ---- Per-engine services ----
    // The engine's one T (constructed from this Engine&), made on first call: how a subsystem keeps state per
    // engine (the UI, tweens, animators, audio, scenes, async loads). A PumpedService gets its frame hook when
    // made. Services are destroyed with the engine, newest first, after its tree is gone (so OnDestroy may
    // still reach them) and before the host frees its renderer.
    template <typename T>
    T& Service();
    // The engine's T if it was made already, else nullptr (never makes one).
    template <typename T>
    T* FindService() const;

    // ---- Idle ----
    // Asks the host for another frame soon; call it each frame while something moves (tweens, animations).
    void KeepAnimating() { wantFrame_ = true; }
    // The same for work that moves on with frames whatever they show (a transfer, a load, queued work, injected
    // input): asked even while every change on the screen lies hidden (see WantsNextFrame).
    void KeepWorking() { wantFrame_ = wantWork_ = true; }
    // Asks for a frame once the unscaled clock reaches `unscaledTime` and none before it (a timer that fires
    // then); asked again in each frame while it waits, as KeepAnimating. At or before now: the next frame.
    void KeepAnimatingAt(double unscaledTime);
    // The same for a moment of game time: none while game time is frozen (a time scale of 0).
    void KeepAnimatingAtGameTime(double gameTime);
    // True when the host should step again without waiting for an event: something asked for it, the tree
    // changed, a routine waits for the next frame or a condition, or destruction is pending. After a frame whose
    // every change lay under an opaque picture drawn over it (RedrawPlan::hidden), only work, the tree, a Wake
    // and destruction ask: that motion (a pulse under a dialog, by tween, animator or routine) moves on with
    // whatever frames come.
    bool WantsNextFrame() const;
    // When nothing wants the next frame: the unscaled time of the first frame asked for by KeepAnimatingAt or
    // a routine waiting for a time, or a negative number when none is; the host may sleep until then.
    double NextFrameDue() const;
    // Wakes an idle host for a frame. Safe from any thread (queues of work from other threads call it).
    void Wake();

    // ---- Host ----
    void AttachHost(HostLink link);
    void DetachHost();
    // The renderer to draw with in the Render phase; nullptr without a host.
    SDL_Renderer* Renderer() const { return host_.renderer; }
    // The drawing canvas in design pixels (the host's design size).
    Vector2Int ScreenSize() const { return host_.screenSize; }

private:
    friend class Node;
    friend class Component;
    friend class detail::RoutineScheduler;

    struct ServiceSlot {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };
    template <typename T>
    static inline const char kServiceKey = 0;  // its address names T
    void* FindServiceSlot(const void* key) const;
    void AddServiceSlot(ServiceSlot slot) { services_.push_back(slot); }
    void DestroyServices();

    struct PendingDestroy {
        bool node;
        HandleId id;
    };

    void MarkChanged() { wantFrame_ = wantWork_ = true; }
    void RunHooks(FramePhase phase);
    void BuildFrameList();
    static void CollectFrameList(const Node& node, std::vector<Handle<Component>>& out);
    void RunUpdatePhase();
    void RunLateUpdatePhase();
    void RunDestructionPhase();
    std::vector<Handle<Component>> ActiveComponents() const;

    // Lifecycle (EngineTree.cpp): bring notifications in line with the current state.
    void Reconcile(Node& node);
    void ReconcileChildren(Node& node);
    void ReconcileComponents(Node& node);
    void ReconcileComponent(Component& component);
    void NotifyDestroyed(Node& node);
    void NotifyDestroyed(Component& component);
    void ReleaseHandles(Node& node);
    void FreeNode(Node& node);
    void FreeComponent(Component& component);
    void CallHook(Component& component, void (Component::*hook)(), const char* name);
    void CallHook(Component& component, void (Component::*hook)(bool), bool value, const char* name);

    EngineOptions options_;
    Random random_;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    std::uint64_t frameCount_ = 0;
    std::uint64_t sceneClears_ = 0;
    int targetFrameRate_ = 60;

    std::unique_ptr<detail::RoutineScheduler> scheduler_;
    std::unique_ptr<Node> sceneRoot_;
    std::unique_ptr<Node> persistentRoot_;
    std::array<Event<>, kFramePhaseCount> hooks_;

    std::vector<PendingDestroy> destroyQueue_;
    std::vector<PendingDestroy> destroyBatch_;
    std::vector<Handle<Component>> frameList_;

    bool inFrame_ = false;
    FramePhase phase_ = FramePhase::Input;
    bool renderingEnabled_ = true;
    bool quitting_ = false;
    bool tearingDown_ = false;
    bool paused_ = false;
    bool focused_ = true;
    bool wantFrame_ = true;
    bool wantWork_ = true;  // KeepWorking, the tree, a time asked for that has come
    double frameDue_ = -1.0;  // KeepAnimatingAt's earliest, for this frame's asking
    std::atomic<bool> wakeRequested_{false};

    std::vector<ServiceSlot> services_;
    HostLink host_;
    std::function<RedrawPlan()> redrawPlanner_;
    RedrawPlan redraw_;
    RedrawPlan lastRedraw_;
    std::uint64_t lastRedrawFrame_ = 0;
    bool redrawWhole_ = false;
    std::vector<FrameHookId> renderHooks_;  // AddRenderHook's, which draw where no plan can see
    std::mutex wakeMutex_;
    std::function<void()> wake_;
};

template <typename T>
T& Engine::Service() {
    if (T* found = FindService<T>()) return *found;
    // Made before it is listed: a constructor that asks for other services gets them first.
    T* made = new T(*this);
    AddServiceSlot({&kServiceKey<T>, made, [](void* object) { delete static_cast<T*>(object); }});
    if constexpr (PumpedService<T>) AddFrameHook(T::kPhase, [made] { made->Pump(); });
    return *made;
}

template <typename T>
T* Engine::FindService() const {
    return static_cast<T*>(FindServiceSlot(&kServiceKey<T>));
}

template <typename T>
T* Engine::FindComponent(bool includeInactive) const {
    if (!sceneRoot_ || !persistentRoot_) return nullptr;  // the engine is being torn down
    if (T* found = sceneRoot_->GetComponentInChildren<T>(includeInactive)) return found;
    return persistentRoot_->GetComponentInChildren<T>(includeInactive);
}

template <typename T>
std::vector<T*> Engine::FindComponents(bool includeInactive) const {
    if (!sceneRoot_ || !persistentRoot_) return {};
    std::vector<T*> found = sceneRoot_->GetComponentsInChildren<T>(includeInactive);
    std::vector<T*> persistent = persistentRoot_->GetComponentsInChildren<T>(includeInactive);
    found.insert(found.end(), persistent.begin(), persistent.end());
    return found;
}

}  // namespace engine
