/*
 * Turns a template's JSON, or a live node tree first written out as such JSON, into new nodes.
 * Both ways end in a TemplateBuilder that is run in the order Build, Resolve, Activate. A tree
 * goes through one of two writers that share the same walk and differ in how they write
 * references: index and table tokens for a copy, name paths for JSON handed to the caller. The
 * copy's side table is filled while writing and read again by the builder.
 */
#include "engine/template/Instantiate.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/TemplateBuilder.h"
#include "engine/ui/Layout.h"

#include <typeinfo>

namespace engine {

namespace {

// Children that take part in a copy: everything not on its way out.
std::vector<Node*> LiveChildren(const Node& node) {
    // Keeps the child order. WriteNode and CloneWriter::NodeRef both go by this list, so an index
    // into it is the child's place in the written "children" array.
    std::vector<Node*> out;
    for (Node* child : node.Children())
        if (!child->IsBeingDestroyed()) out.push_back(child);
    return out;
}

// Walks a tree into template JSON. NodeRef is left to the subclasses; a component's Write is given
// this writer and can call back into it for its references.
class TreeWriter : public TemplateWriter {
public:
    explicit TreeWriter(const Node& root) : root_(root) {}
    const Node& Root() const override { return root_; }

    nlohmann::json WriteNode(const Node& node) {
        nlohmann::json json;
        json["name"] = node.Name();
        json["active"] = node.ActiveSelf();
        if (node.Tag() != "Untagged") json["tag"] = node.Tag();
        json["layer"] = node.Layer();
        const RectTransform& rect = node.Transform();
        auto pair = [](Vector2 v) { return nlohmann::json::array({v.x, v.y}); };
        json["rect"] = {
            {"anchorMin", pair(rect.anchorMin)},
            {"anchorMax", pair(rect.anchorMax)},
            {"pivot", pair(rect.pivot)},
            {"anchoredPosition", pair(rect.anchoredPosition)},
            {"sizeDelta", pair(rect.sizeDelta)},
            {"scale", nlohmann::json::array({rect.localScale.x, rect.localScale.y, rect.localScale.z})},
            {"rotation", rect.localRotation},
        };
        nlohmann::json components = nlohmann::json::array();
        for (Component* component : node.Components()) {
            if (component->IsBeingDestroyed()) continue;
            const ComponentTypeInfo* info = ComponentRegistry::Global().TypeOf(*component);
            if (!info) {
                Log::Warning("'" + node.Path() + "': a component of the unregistered type " +
                             typeid(*component).name() + " is not copied");
                continue;
            }
            nlohmann::json entry = info->Write(*component, *this);
            // Set after Write, so it replaces a member called "type" that the component may have
            // written. "enabled" is stored only when false, because AddComponents leaves the state
            // alone without it.
            entry["type"] = info->Name();
            if (!component->Enabled()) entry["enabled"] = false;
            components.push_back(std::move(entry));
        }
        if (!components.empty()) json["components"] = std::move(components);
        nlohmann::json children = nlohmann::json::array();
        for (Node* child : LiveChildren(node)) children.push_back(WriteNode(*child));
        if (!children.empty()) json["children"] = std::move(children);
        return json;
    }

protected:
    const Node& root_;
};

// References as name paths from the root; references leaving the tree are dropped.
class PathWriter final : public TreeWriter {
public:
    using TreeWriter::TreeWriter;
    nlohmann::json NodeRef(const Node* node) override {
        if (!node || node->IsBeingDestroyed() || !node->IsChildOf(&root_)) return nullptr;
        std::vector<const Node*> chain;
        // Steps are gathered from the node upward and joined in reverse, so a Row in a Board gives
        // "Board/Row"; the root's own name is not part of it.
        for (const Node* at = node; at != &root_; at = at->Parent()) chain.push_back(at);
        std::string path;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (!path.empty()) path += '/';
            path += (*it)->Name();
        }
        return path;
    }
};

// References as child-index paths inside the tree and as table entries outside it (see CloneTable).
class CloneWriter final : public TreeWriter {
public:
    CloneWriter(const Node& root, detail::CloneTable& table) : TreeWriter(root), table_(table) {}
    nlohmann::json NodeRef(const Node* node) override {
        if (!node || node->IsBeingDestroyed()) return nullptr;
        if (!node->IsChildOf(&root_)) {
            // One entry is added per reference, even for a node already listed: the first gets
            // {"$ext": 0}, the next {"$ext": 1}.
            table_.external.emplace_back(node);
            return {{"$ext", table_.external.size() - 1}};
        }
        std::vector<std::size_t> steps;
        for (const Node* at = node; at != &root_; at = at->Parent()) {
            // Counted among live children because WriteNode leaves the others out: with children A
            // (being destroyed), B and C, C gets index 1, its place in the written tree.
            const std::vector<Node*> siblings = LiveChildren(*at->Parent());
            std::size_t index = 0;
            while (index < siblings.size() && siblings[index] != at) ++index;
            steps.push_back(index);
        }
        return {{"$ref", nlohmann::json(std::vector<std::size_t>(steps.rbegin(), steps.rend()))}};
    }
    nlohmann::json ShareObject(std::shared_ptr<const void> object) override {
        if (!object) return nullptr;
        // The table's shared pointer keeps the object alive until the copy has picked it up by its
        // index.
        table_.objects.push_back(std::move(object));
        return {{"$obj", table_.objects.size() - 1}};
    }

private:
    detail::CloneTable& table_;
};

}  // namespace

Node* Instantiate(const Template& templ, Node* parent, bool keepLocalLayout, std::string name) {
    (void)keepLocalLayout;  // a template has no world position of its own: its rectangle is always local
    Engine* engine = parent ? &parent->GetEngine() : Engine::Current();
    if (!engine) {
        Log::Error("Instantiate \"" + templ.Source() + "\": there is no engine");
        return nullptr;
    }
    // Decode lets only objects through, but a template made with FromJson can hold any JSON value.
    if (!templ.Root().is_object()) {
        Log::Error("Instantiate \"" + templ.Source() + "\": the template has no root node");
        return nullptr;
    }
    if (name.empty()) name = (templ.Name().empty() ? std::string("Node") : templ.Name()) + "(Clone)";
    TemplateBuilder builder(templ.Source(), nullptr);
    Node* root = builder.Build(templ.Root(), parent ? *parent : engine->SceneRoot(), name);
    if (!root) return nullptr;
    builder.Resolve();
    builder.Activate();
    return root;
}

Node* Instantiate(const std::shared_ptr<const Template>& templ, Node* parent, bool keepLocalLayout,
                  std::string name) {
    if (!templ) {
        Log::Error("Instantiate: no template");
        return nullptr;
    }
    return Instantiate(*templ, parent, keepLocalLayout, std::move(name));
}

Node* Instantiate(const Node& original, Node* parent, bool keepLocalLayout, std::string name) {
    if (original.IsRoot()) {
        Log::Error("Instantiate: the scene and persistent roots cannot be copied");
        return nullptr;
    }
    Engine& engine = original.GetEngine();
    Node* target = parent;
    if (!target) target = original.Parent();
    if (!target) target = original.IsPersistent() ? &engine.PersistentRoot() : &engine.SceneRoot();

    auto table = std::make_shared<detail::CloneTable>();
    CloneWriter writer(original, *table);
    // The whole tree is in JSON before the first new node exists, so a copy placed under the
    // original does not take itself in. The builder keeps pointers into this value, which must
    // therefore outlive it.
    const nlohmann::json json = writer.WriteNode(original);
    if (name.empty()) name = original.Name() + "(Clone)";
    TemplateBuilder builder("copy of '" + original.Path() + "'", nullptr);
    builder.UseCloneTable(table);
    Node* root = builder.Build(json, *target, name);
    if (!root) return nullptr;
    builder.Resolve();
    // Done while the copy is still inactive, so its components wake with the node already in
    // place.
    if (!keepLocalLayout) RectLayout::SetWorldPosition(*root, RectLayout::WorldPosition(original));
    builder.Activate();
    return root;
}

nlohmann::json SerializeNode(const Node& root) {
    PathWriter writer(root);
    return writer.WriteNode(root);
}

}  // namespace engine
