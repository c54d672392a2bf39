#pragma once
// Nodes: the game objects of the tree. A node has a name, a tag, an active flag, a render layer, a rectangle
// transform, children (owned) and components (owned). Nodes are made by Engine::CreateNode or Node::CreateChild
// and destroyed by Destroy(node), which takes effect at the end of the frame.
//
// Searches (Find, FindChildByName, GetComponent...) skip nodes and components that are being destroyed.
// Changing the tree from inside any callback is safe; refused changes (loops, moving what is being destroyed)
// log an error and change nothing.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/RectTransform.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Engine;

namespace detail {
// The node a component under construction belongs to (set by AddComponent around the constructor).
Node*& ConstructingNode();
struct ConstructingScope {
    Node* previous;
    explicit ConstructingScope(Node* node) : previous(ConstructingNode()) { ConstructingNode() = node; }
    ~ConstructingScope() { ConstructingNode() = previous; }
    ConstructingScope(const ConstructingScope&) = delete;
    ConstructingScope& operator=(const ConstructingScope&) = delete;
};
}  // namespace detail

class Node {
public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ---- Identity ----
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }  // "Untagged" by default
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // ---- Activity ----
    bool ActiveSelf() const { return activeSelf_; }
    // Active itself, every ancestor active, and not being destroyed.
    bool ActiveInHierarchy() const;
    // Activation notifies parents before children; deactivation children before parents.
    void SetActive(bool active);

    // ---- Render layer (0..31, see Layers) ----
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    void SetLayerRecursively(int layer);

    // ---- Rectangle transform ----
    RectTransform& Transform() { return transform_; }
    const RectTransform& Transform() const { return transform_; }

    // ---- Hierarchy ----
    // The parent node; nullptr for a top-level node (its parent is the scene or the persistent root).
    Node* Parent() const;
    // Moves this node under `parent` (nullptr: top level of the root it is under now), at `siblingIndex`
    // (-1 or past the end: last). Refused with an error log (false) for loops, roots, and nodes being destroyed.
    bool SetParent(Node* parent, int siblingIndex = -1);
    std::size_t ChildCount() const { return children_.size(); }
    // The child at `index` (nullptr when out of range).
    Node* GetChild(std::size_t index) const;
    std::vector<Node*> Children() const;
    int SiblingIndex() const;
    // Moves this node among its siblings (clamped to the valid range).
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A new active child, last among its siblings.
    Node* CreateChild(std::string name);
    // The descendant at a name path relative to this node ("A/B/C"), inactive ones included; nullptr if none.
    Node* Find(std::string_view path) const;
    // The first descendant (depth first, in sibling order) with this name, inactive ones included.
    Node* FindChildByName(std::string_view name) const;
    // Names from the top level down to this node, joined by "/" ("" for a root).
    std::string Path() const;
    // True when this node is `ancestor` or lies below it.
    bool IsChildOf(const Node* ancestor) const;

    // ---- Roots and lifetime ----
    // The scene root or the persistent root.
    bool IsRoot() const { return parent_ == nullptr; }
    // Under the persistent root: survives Engine::ClearScene.
    bool IsPersistent() const;
    // Moves this node under the persistent root (DontDestroyOnLoad).
    void MarkPersistent();
    // True once Destroy was called on this node or on one above it.
    bool IsBeingDestroyed() const;

    Engine& GetEngine() const { return *engine_; }
    Handle<Node> GetHandle() const { return Handle<Node>(this); }

    // ---- Components ----
    // Creates a T(args...) on this node. Awake and OnEnable run at once when the node is active in the hierarchy.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    // The first component of type T (or derived from it) on this node.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // The first T on this node or below, depth first; only on active nodes unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The first T on this node or the nearest ancestor with one; only on active nodes unless includeInactive.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    std::size_t ComponentCount() const;
    std::vector<Component*> Components() const;
    // Calls `visit(Component&)` for each component in the order added (as Components(), without the vector).
    template <typename F>
    void ForEachComponent(F&& visit) const {
        for (const auto& component : components_)
            if (component && !component->destroying_) visit(*component);
    }

private:
    friend class Engine;
    friend HandleId detail::IdOf(const Node* node);

    Node(Engine& engine, std::string name);
    Node* TopRoot();
    Component* AttachComponent(std::unique_ptr<Component> component);
    template <typename T>
    void Collect(bool includeInactive, std::vector<T*>& out) const;
    template <typename T>
    T* FindFirst(bool includeInactive) const;

    Engine* engine_;
    Node* parent_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool destroying_ = false;
    int layer_ = 0;
    RectTransform transform_;
    HandleId id_;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Destroys a node and everything below it at the end of the frame (disabled at once). Null is ignored.
void Destroy(Node* node);

// ---- Template members ------------------------------------------------------------------------------------------

template <typename T, typename... Args>
T* Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a Component type");
    std::unique_ptr<T> component;
    {
        detail::ConstructingScope scope(this);
        component = std::make_unique<T>(std::forward<Args>(args)...);
    }
    return static_cast<T*>(AttachComponent(std::move(component)));
}

template <typename T>
T* Node::GetComponent() const {
    for (const auto& component : components_) {
        if (!component || component->destroying_) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> out;
    for (const auto& component : components_) {
        if (!component || component->destroying_) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
    }
    return out;
}

template <typename T>
void Node::Collect(bool includeInactive, std::vector<T*>& out) const {
    if (destroying_ || (!includeInactive && !activeSelf_)) return;
    for (const auto& component : components_) {
        if (!component || component->destroying_) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
    }
    for (const auto& child : children_)
        if (child) child->Collect(includeInactive, out);
}

template <typename T>
T* Node::FindFirst(bool includeInactive) const {
    if (destroying_ || (!includeInactive && !activeSelf_)) return nullptr;
    for (const auto& component : components_) {
        if (!component || component->destroying_) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    for (const auto& child : children_)
        if (child)
            if (T* found = child->FindFirst<T>(includeInactive)) return found;
    return nullptr;
}

template <typename T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (IsBeingDestroyed() || (!includeInactive && !ActiveInHierarchy())) return nullptr;
    return FindFirst<T>(includeInactive);
}

template <typename T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (IsBeingDestroyed() || (!includeInactive && !ActiveInHierarchy())) return found;
    Collect(includeInactive, found);
    return found;
}

template <typename T>
T* Node::GetComponentInParent(bool includeInactive) const {
    if (IsBeingDestroyed()) return nullptr;
    for (const Node* node = this; node && !node->IsRoot(); node = node->parent_) {
        if (!includeInactive && !node->ActiveInHierarchy()) continue;
        if (T* found = node->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return node_->GetComponent<T>();
}

}  // namespace engine
