#pragma once
// Sending UI events to handlers: to one node, or bubbling up to the nearest node that has a handler.
// Only enabled components on active nodes receive events. Handlers may change the tree: the components are
// collected first and checked again before each call.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"

#include <vector>

namespace engine {

// True when `node` has an enabled component implementing Handler.
template <typename Handler>
bool HasEventHandler(const Node& node) {
    if (!node.ActiveInHierarchy()) return false;
    for (Component* component : node.Components())
        if (component->IsActiveAndEnabled() && dynamic_cast<Handler*>(component)) return true;
    return false;
}

// The nearest node from `start` upwards with a Handler, or nullptr.
template <typename Handler>
Node* GetEventHandler(Node* start) {
    for (Node* node = start; node && !node->IsRoot(); node = node->Parent())
        if (HasEventHandler<Handler>(*node)) return node;
    return nullptr;
}

// Calls `call(handler)` on every Handler of `node`; false when it has none.
template <typename Handler, typename Call>
bool ExecuteEvent(Node* node, Call call) {
    if (!node || !node->ActiveInHierarchy()) return false;
    std::vector<Handle<Component>> handlers;
    for (Component* component : node->Components())
        if (component->IsActiveAndEnabled() && dynamic_cast<Handler*>(component))
            handlers.push_back(component->GetHandle());
    for (const Handle<Component>& handle : handlers) {
        Component* component = handle.Get();
        if (!component || !component->IsActiveAndEnabled()) continue;
        call(*dynamic_cast<Handler*>(component));
    }
    return !handlers.empty();
}

// Sends the event to the nearest node from `start` upwards that has a Handler; answers that node or nullptr.
template <typename Handler, typename Call>
Node* ExecuteHierarchy(Node* start, Call call) {
    Node* target = GetEventHandler<Handler>(start);
    if (target) ExecuteEvent<Handler>(target, call);
    return target;
}

}  // namespace engine
