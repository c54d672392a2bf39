// The engine's side of the node tree: creating, activating, destroying and freeing nodes and components.
// Every lifecycle change goes through Reconcile, which compares what a component has been told (awoken,
// enabled) with what is true now and sends the missing notifications. It walks snapshots of handles, so a
// callback may change the tree freely: a node or component that has gone is skipped, one that moved is
// reconciled where it went.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>

namespace engine {
namespace {
// Rounds of destruction queued by OnDestroy itself before the rest waits for the next frame.
constexpr int kMaxDestructionRounds = 64;
}  // namespace

Node* Engine::CreateNode(std::string name, Node* parent) {
    Node* target = parent ? parent : sceneRoot_.get();
    // A foreign parent is replaced by the scene root rather than refused, so the caller gets a
    // node back in either case.
    if (target->engine_ != this) {
        Log::Error("CreateNode: the parent belongs to another engine; '" + name + "' goes to the scene");
        target = sceneRoot_.get();
    }
    auto node = std::unique_ptr<Node>(new Node(*this, std::move(name)));
    Node* raw = node.get();
    // Both links have to agree: ReconcileChildren skips a child whose parent_ is not the node it
    // walks, and FreeNode looks for a node in its parent's children_.
    raw->parent_ = target;
    target->children_.push_back(std::move(node));
    MarkChanged();
    return raw;
}

Node* Engine::Find(std::string_view path) const {
    if (!sceneRoot_ || !persistentRoot_) return nullptr;  // the engine is being torn down
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Every leading slash is gone by now, so "//A/B" reads as "A/B". When both trees have the
    // path, the scene's node wins.
    if (Node* found = sceneRoot_->Find(path)) return found;
    return persistentRoot_->Find(path);
}

void Engine::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    if (node->IsRoot()) {
        Log::Error("DontDestroyOnLoad: a root cannot be moved");
        return;
    }
    // Compares the direct parent only, so a node deeper under the persistent root is still moved
    // up to its top level.
    if (node->parent_ == persistentRoot_.get()) return;
    node->SetParent(persistentRoot_.get());
}

void Engine::Destroy(Node* node) {
    if (!node) return;
    if (node->engine_ != this) {
        Log::Error("Destroy: '" + node->Path() + "' belongs to another engine");
        return;
    }
    if (node->IsRoot()) {
        Log::Error("Destroy: the scene and persistent roots cannot be destroyed");
        return;
    }
    if (node->IsBeingDestroyed()) return;
    // Marked and queued before Reconcile runs any callback, so an OnDisable that destroys this
    // node again returns at the check above instead of queuing it twice.
    node->destroying_ = true;
    destroyQueue_.push_back({true, node->id_});
    Reconcile(*node);
    MarkChanged();
}

void Engine::Destroy(Component* component) {
    if (!component) return;
    if (&component->GetEngine() != this) {
        Log::Error("Destroy: a component of '" + component->node_->Path() + "' belongs to another engine");
        return;
    }
    if (component->IsBeingDestroyed()) return;
    // With this set, ReconcileComponent sends OnDisable now if OnEnable was sent. A component that
    // was not awoken yet gets no Awake any more, and so no OnDestroy either.
    component->destroying_ = true;
    destroyQueue_.push_back({false, component->id_});
    ReconcileComponent(*component);
    MarkChanged();
}

void Engine::ClearScene() {
    ++sceneClears_;
    // Destroy runs OnDisable, which may add, move or remove top-level nodes, so the loop cannot
    // walk children_ itself. A node created by such a callback is not in the list and survives,
    // while a listed one that was moved elsewhere is still destroyed.
    std::vector<Handle<Node>> top;
    top.reserve(sceneRoot_->children_.size());
    for (const auto& child : sceneRoot_->children_)
        if (child) top.emplace_back(child.get());
    for (const auto& handle : top) Destroy(handle.Get());
}

// ---- Lifecycle -------------------------------------------------------------------------------------------------

void Engine::CallHook(Component& component, void (Component::*hook)(), const char* name) {
    // Nothing thrown by a hook gets past here, so one failing component does not cut short the
    // walk over the others. Callers set their "notified" flags before the call, so a hook that
    // failed counts as delivered and is not tried again.
    try {
        (component.*hook)();
    } catch (const std::exception& error) {
        Log::Error(std::string(name) + " of '" + component.node_->Path() + "' failed: " + error.what());
    } catch (...) {
        Log::Error(std::string(name) + " of '" + component.node_->Path() + "' failed with an unknown error");
    }
}

void Engine::CallHook(Component& component, void (Component::*hook)(bool), bool value, const char* name) {
    try {
        (component.*hook)(value);
    } catch (const std::exception& error) {
        Log::Error(std::string(name) + " of '" + component.node_->Path() + "' failed: " + error.what());
    } catch (...) {
        Log::Error(std::string(name) + " of '" + component.node_->Path() + "' failed with an unknown error");
    }
}

// The state is read once here to pick the order. ReconcileComponent reads it again for each
// component, so a callback that switches the node midway affects the order of the calls, not their
// correctness.
void Engine::Reconcile(Node& node) {
    // Parents are told before their children when things come alive, children before parents when they stop.
    if (node.ActiveInHierarchy()) {
        ReconcileComponents(node);
        ReconcileChildren(node);
    } else {
        ReconcileChildren(node);
        ReconcileComponents(node);
    }
}

void Engine::ReconcileChildren(Node& node) {
    if (node.children_.empty()) return;
    // A callback that creates a node under this one can reallocate children_, hence the copy.
    // Children added during the walk are not visited by it.
    std::vector<Handle<Node>> children;
    children.reserve(node.children_.size());
    for (const auto& child : node.children_)
        if (child) children.emplace_back(child.get());
    for (const auto& handle : children) {
        Node* child = handle.Get();
        if (child && child->parent_ == &node) Reconcile(*child);
    }
}

void Engine::ReconcileComponents(Node& node) {
    if (node.components_.empty()) return;
    std::vector<Handle<Component>> components;
    components.reserve(node.components_.size());
    for (const auto& component : node.components_)
        if (component) components.emplace_back(component.get());
    for (const auto& handle : components) {
        Component* component = handle.Get();
        if (component && component->node_ == &node) ReconcileComponent(*component);
    }
}

// Sends only what is owed, so a repeated call with nothing changed does nothing. For example, an
// enabled component under an inactive node gets no call; once the node is active it gets Awake,
// then OnEnable; when the node goes inactive again, OnDisable, and its routines stop.
void Engine::ReconcileComponent(Component& component) {
    const HandleId id = component.id_;
    Node& node = *component.node_;
    // enabled_ is not asked here: a disabled component on an active node still gets Awake, just no
    // OnEnable.
    if (!component.awoken_ && !component.destroying_ && node.ActiveInHierarchy()) {
        component.awoken_ = true;
        CallHook(component, &Component::Awake, "Awake");
    }
    // Awake may have changed anything; decide from the state as it is now.
    const bool wanted = component.enabled_ && component.awoken_ && !component.destroying_ && node.ActiveInHierarchy();
    if (wanted && !component.enableNotified_) {
        // Written before the call, so a reconcile nested inside OnEnable sees it as sent and can
        // answer with OnDisable.
        component.enableNotified_ = true;
        CallHook(component, &Component::OnEnable, "OnEnable");
    } else if (!wanted && component.enableNotified_) {
        component.enableNotified_ = false;
        CallHook(component, &Component::OnDisable, "OnDisable");
    }
    // Clearing enabled_ alone sends OnDisable but leaves the routines running; only destruction or
    // an inactive node stops them.
    if (component.routines_ > 0 && (component.destroying_ || !node.ActiveInHierarchy())) scheduler_->StopOwnedBy(id);
}

// Tells the whole subtree, deepest nodes first, while all of it is still allocated; FreeNode comes
// afterwards.
void Engine::NotifyDestroyed(Node& node) {
    std::vector<Handle<Node>> children;
    for (const auto& child : node.children_)
        if (child) children.emplace_back(child.get());
    for (const auto& handle : children)
        if (Node* child = handle.Get(); child && child->parent_ == &node) NotifyDestroyed(*child);

    std::vector<Handle<Component>> components;
    for (const auto& component : node.components_)
        if (component) components.emplace_back(component.get());
    for (const auto& handle : components)
        if (Component* component = handle.Get(); component && component->node_ == &node) NotifyDestroyed(*component);
}

void Engine::NotifyDestroyed(Component& component) {
    // A component that goes with its node was not marked by Destroy(Component*), so it is marked
    // here; that also makes the reconcile below see it as unwanted.
    component.destroying_ = true;
    if (component.enableNotified_) ReconcileComponent(component);  // OnDisable first, if still owed
    // Needed for a component that is not enabled, since the reconcile above is skipped for it.
    if (component.routines_ > 0) scheduler_->StopOwnedBy(component.id_);
    // OnDestroy pairs with Awake: a component that never awoke gets neither.
    if (!component.awoken_ || component.destroyNotified_) return;
    component.destroyNotified_ = true;
    CallHook(component, &Component::OnDestroy, "OnDestroy");
}

void Engine::ReleaseHandles(Node& node) {
    for (auto& child : node.children_)
        if (child) ReleaseHandles(*child);
    for (auto& component : node.components_) {
        if (!component) continue;
        // OnDestroy runs after NotifyDestroyed has stopped the routines and may have started new
        // ones.
        if (component->routines_ > 0) scheduler_->StopOwnedBy(component->id_);
        HandleTable::Release(component->id_);
    }
    HandleTable::Release(node.id_);
}

void Engine::FreeNode(Node& node) {
    // Handles go first, so while the destructors run no handle resolves to a half-destroyed node
    // or component of this subtree.
    ReleaseHandles(node);
    // Needs a parent. Destroy turns the roots away, so none reaches this point through the queue.
    auto& siblings = node.parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&node](const auto& child) { return child.get() == &node; });
    if (it == siblings.end()) return;
    std::unique_ptr<Node> owned = std::move(*it);
    siblings.erase(it);
    owned.reset();  // out of the tree before its destructors run
}

// Same order as FreeNode: handle, list, destructor. The reference is dangling once this returns.
void Engine::FreeComponent(Component& component) {
    if (component.routines_ > 0) scheduler_->StopOwnedBy(component.id_);
    HandleTable::Release(component.id_);
    auto& components = component.node_->components_;
    auto it = std::find_if(components.begin(), components.end(),
                           [&component](const auto& owned) { return owned.get() == &component; });
    if (it == components.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    components.erase(it);
    owned.reset();
}

void Engine::RunDestructionPhase() {
    for (int round = 0; !destroyQueue_.empty(); ++round) {
        // The loop condition is tested first, so a queue that runs empty in the last allowed round
        // ends without this error.
        if (round == kMaxDestructionRounds) {
            Log::Error("OnDestroy keeps destroying more objects; the rest is destroyed next frame");
            return;
        }
        destroyBatch_.clear();
        // Callbacks push to destroyQueue_ while the batch is walked, so the two must be separate
        // vectors. If A's OnDestroy destroys B, round 0 frees A and round 1 frees B, both in this
        // phase.
        destroyBatch_.swap(destroyQueue_);
        for (const PendingDestroy& pending : destroyBatch_) {
            if (pending.node) {
                auto* node = static_cast<Node*>(HandleTable::Resolve(pending.id, HandleKind::Node));
                if (!node) continue;  // freed with an ancestor already
                NotifyDestroyed(*node);
                FreeNode(*node);
            } else {
                auto* component = static_cast<Component*>(HandleTable::Resolve(pending.id, HandleKind::Component));
                if (!component) continue;
                NotifyDestroyed(*component);
                FreeComponent(*component);
            }
        }
        destroyBatch_.clear();
    }
}

}  // namespace engine
