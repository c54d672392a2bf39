#pragma once
// Small helpers over engine nodes and components.

#include "engine/core/Engine.h"

// The component's rectangle transform (every node has one); nullptr for no component.
inline engine::RectTransform* rectTransform(const engine::Component* component) {
    return component ? &component->Transform() : nullptr;
}

// The node's T, adding one when it has none; nullptr for no node.
template <class T>
T* GetOrAddComponent(engine::Node* node) {
    if (!node) return nullptr;
    if (T* existing = node->GetComponent<T>()) return existing;
    return node->AddComponent<T>();
}

// The same for the node a component lives on.
template <class T>
T* GetOrAddComponent(const engine::Component* component) {
    return component ? GetOrAddComponent<T>(&component->GetNode()) : nullptr;
}

// The T on the node itself, else on the nearest ancestor carrying one (inactive ones too); nullptr if none.
template <class T>
T* FindParentComponent(const engine::Node* node) {
    return node ? node->GetComponentInParent<T>(true) : nullptr;
}
