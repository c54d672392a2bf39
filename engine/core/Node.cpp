/*
 * Implements the tree: parents own children and components through unique_ptr, and parent_ is a
 * plain pointer back up. Walks up parent_ work out activity, destruction, paths and persistence at
 * the time of asking, so these answers are not cached in the nodes. Methods that change the tree
 * first turn away requests they cannot carry out, then edit the links or flags, and last report to
 * the engine. The topmost node of a tree is its root, which cannot be moved, deactivated or given
 * components.
 */
#include "engine/core/Node.h"

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

namespace detail {
HandleId IdOf(const Node* node) { return node->id_; }
}  // namespace detail

// parent_ is still null here, so the node counts as a root until it is linked under another. The
// handle is allocated for this address, so the object has to stay where it is.
Node::Node(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    id_ = HandleTable::Allocate(HandleKind::Node, this);
}

Node::~Node() {
    // The engine has already sent OnDestroy and released the handles; this only frees, newest first.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) it->reset();
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) it->reset();
    HandleTable::Release(id_);
}

bool Node::ActiveInHierarchy() const {
    for (const Node* node = this; node; node = node->parent_)
        if (!node->activeSelf_ || node->destroying_) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    if (IsRoot()) {
        Log::Error("the scene and persistent roots cannot be deactivated");
        return;
    }
    activeSelf_ = active;
    engine_->Reconcile(*this);
    engine_->MarkChanged();
}

void Node::SetLayer(int layer) {
    if (layer < 0 || layer >= Layers::kCount) {
        Log::Error("render layer " + std::to_string(layer) + " is out of range for '" + Path() + "'");
        return;
    }
    layer_ = layer;
    engine_->MarkChanged();
}

void Node::SetLayerRecursively(int layer) {
    SetLayer(layer);
    // A refused layer ends the walk here, giving one error rather than one for each descendant.
    if (layer_ != layer) return;
    for (auto& child : children_)
        if (child) child->SetLayerRecursively(layer);
}

Node* Node::Parent() const { return parent_ && !parent_->IsRoot() ? parent_ : nullptr; }

Node* Node::TopRoot() {
    Node* node = this;
    while (node->parent_) node = node->parent_;
    return node;
}

bool Node::SetParent(Node* parent, int siblingIndex) {
    if (IsRoot()) {
        Log::Error("the scene and persistent roots cannot be moved");
        return false;
    }
    // A null parent means the top level of the tree the node is in now, so a persistent node stays
    // persistent.
    Node* target = parent ? parent : TopRoot();
    if (target->engine_ != engine_) {
        Log::Error("cannot move '" + Path() + "' into another engine's tree");
        return false;
    }
    // IsChildOf is true for the node itself as well, so this also catches a node moved under
    // itself. Such a move would make a loop, and the walks up parent_ would not end.
    if (target->IsChildOf(this)) {
        Log::Error("cannot move '" + Path() + "' under itself or its own child '" + target->Path() + "'");
        return false;
    }
    if (IsBeingDestroyed()) {
        Log::Error("cannot move '" + Path() + "': it is being destroyed");
        return false;
    }
    if (target->IsBeingDestroyed()) {
        Log::Error("cannot move '" + Path() + "' under '" + target->Path() + "': that is being destroyed");
        return false;
    }

    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& child) { return child.get() == this; });
    // Ownership is taken out before the erase, which would otherwise delete this node.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);

    auto& children = target->children_;
    // Counted after the removal, so within one parent the index refers to the list without this
    // node: moving A to 1 in A, B, C gives B, A, C.
    const auto count = static_cast<int>(children.size());
    const int index = siblingIndex < 0 || siblingIndex > count ? count : siblingIndex;
    children.insert(children.begin() + index, std::move(self));
    parent_ = target;

    engine_->Reconcile(*this);
    engine_->MarkChanged();
    return true;
}

Node* Node::GetChild(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

// Children waiting to be destroyed are included, as in ChildCount and GetChild; Components()
// leaves such entries out.
std::vector<Node*> Node::Children() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (const auto& child : children_)
        if (child) out.push_back(child.get());
    return out;
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    const int from = SiblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) return;
    auto first = siblings.begin();
    // Rotating shifts only the nodes between the two places and keeps their order. In A, B, C, D,
    // moving A to 2 gives B, C, A, D; moving D to 1 gives A, D, B, C.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    engine_->MarkChanged();
}

void Node::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

Node* Node::CreateChild(std::string name) { return engine_->CreateNode(std::move(name), this); }

// Takes one name per turn: "A/B" looks for A below this node, then for B below A. The first match
// at each level is kept, without going back to a later sibling of the same name. Empty parts, as
// in "A//B" or "A/", give nullptr.
Node* Node::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Node* current = this;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty()) return nullptr;
        const Node* next = nullptr;
        for (const auto& child : current->children_) {
            if (child && !child->destroying_ && child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) return const_cast<Node*>(current);
        start = slash + 1;
    }
}

Node* Node::FindChildByName(std::string_view name) const {
    for (const auto& child : children_) {
        // Skipping the child skips its whole subtree as well.
        if (!child || child->destroying_) continue;
        if (child->name_ == name) return child.get();
        if (Node* found = child->FindChildByName(name)) return found;
    }
    return nullptr;
}

std::string Node::Path() const {
    if (IsRoot()) return {};
    std::vector<const Node*> chain;
    for (const Node* node = this; node && !node->IsRoot(); node = node->parent_) chain.push_back(node);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name_;
    }
    return path;
}

bool Node::IsChildOf(const Node* ancestor) const {
    if (!ancestor) return false;
    for (const Node* node = this; node; node = node->parent_)
        if (node == ancestor) return true;
    return false;
}

bool Node::IsPersistent() const {
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    return node == &engine_->PersistentRoot();
}

void Node::MarkPersistent() { engine_->DontDestroyOnLoad(this); }

bool Node::IsBeingDestroyed() const {
    for (const Node* node = this; node; node = node->parent_)
        if (node->destroying_) return true;
    return false;
}

Component* Node::AttachComponent(std::unique_ptr<Component> component) {
    if (IsRoot()) {
        Log::Error("components cannot be added to the scene or persistent root");
        return nullptr;
    }
    // Taken before the move, after which component is null. The pointer stays valid when
    // components_ grows, as the vector then moves only the unique_ptrs.
    Component* raw = component.get();
    components_.push_back(std::move(component));
    engine_->ReconcileComponent(*raw);
    engine_->MarkChanged();
    return raw;
}

std::size_t Node::ComponentCount() const {
    std::size_t count = 0;
    for (const auto& component : components_) count += component && !component->destroying_ ? 1 : 0;
    return count;
}

std::vector<Component*> Node::Components() const {
    std::vector<Component*> out;
    for (const auto& component : components_)
        if (component && !component->destroying_) out.push_back(component.get());
    return out;
}

void Destroy(Node* node) {
    if (node) node->GetEngine().Destroy(node);
}

}  // namespace engine
