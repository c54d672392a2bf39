#pragma once
// Components: behaviour attached to a node, owned by it. Made only through Node::AddComponent<T>(args...).
//
// Lifecycle (see engine/README.md for the exact order):
//   Awake      once, when the node is first active in the hierarchy (even if the component is disabled)
//   OnEnable   each time it becomes active and enabled
//   Start      once, at the first Update phase that begins while it is active and enabled
//   Update / LateUpdate   every frame while active and enabled, after Start
//   OnDisable  each time it stops being active and enabled (also at once when destroyed)
//   OnDestroy  once, in the deferred-destruction phase, if it ever had Awake
// Routines of a component stop when it is destroyed or its node is deactivated (not when it is only disabled).

#include "engine/core/Handle.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {

class Engine;
class Node;

namespace detail {
class RoutineScheduler;
}

class Component {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The node this component lives on (valid for the component's whole life, constructor included).
    Node& GetNode() const { return *node_; }
    Engine& GetEngine() const;
    // The node's rectangle transform.
    RectTransform& Transform() const;
    // The node's name.
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    // Enables or disables Update/LateUpdate; sends OnEnable / OnDisable at once when that changes the state.
    void SetEnabled(bool enabled);
    // True between OnEnable and OnDisable: enabled, node active in the hierarchy, not being destroyed.
    bool IsActiveAndEnabled() const { return enableNotified_; }
    // True once Destroy was called on the component or on a node above it.
    bool IsBeingDestroyed() const;
    bool HasStarted() const { return started_; }

    Handle<Component> GetHandle() const { return Handle<Component>(this); }

    // Shorthand for GetNode().GetComponent<T>().
    template <typename T>
    T* GetComponent() const;

    // Runs `routine` now until its first co_await; it then lives until it ends, is stopped, or this component is
    // destroyed or its node deactivated. Refused (error log, empty handle) while the node is inactive.
    RoutineHandle StartRoutine(Routine routine);
    // Stops one routine of this component; false if it is not running or belongs to another owner.
    bool StopRoutine(RoutineHandle routine);
    void StopAllRoutines();

protected:
    Component();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Sent to active and enabled components when the application goes to the background (true) or returns.
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    // Sent to active and enabled components once, when the application begins to quit.
    virtual void OnApplicationQuit() {}

private:
    friend class Engine;
    friend class Node;
    friend class detail::RoutineScheduler;
    friend HandleId detail::IdOf(const Component* component);

    Node* node_ = nullptr;
    HandleId id_;
    int routines_ = 0;  // routines owned and still running
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableNotified_ = false;
    bool started_ = false;
    bool destroying_ = false;
    bool destroyNotified_ = false;
};

// Destroys a component at the end of the frame (disabled at once). Null is ignored.
void Destroy(Component* component);

}  // namespace engine

#include "engine/core/Node.h"
