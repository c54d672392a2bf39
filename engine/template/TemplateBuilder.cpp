/*
 * Builds nodes and components from template JSON in three steps that must run in order. Build
 * creates the tree under an inactive top, sets plain values and lists the created components as
 * pending; Resolve goes through that list twice, first for references, then for the loaded hooks;
 * Activate gives the tops their wanted state. A Reader made for the node at hand links property
 * code to the builder and finds nodes by path, or by clone table when one is set. Pending entries
 * point into the JSON, so it has to stay alive and unchanged until Resolve is done.
 */
#include "engine/template/TemplateBuilder.h"

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/template/Template.h"

#include <algorithm>
#include <exception>

namespace engine {

namespace detail {

// One template's worth of the tree: reference paths start at its root. A nested template instance has its own.
struct BuildScope {
    std::string source;
    // Empty until BuildNode creates the scope's first node, unless the builder was given a
    // reference root.
    Handle<Node> root;
};

}  // namespace detail

namespace {

// The top is depth 0, so depth 64 is still built and 65 is refused. Entering a nested template
// also costs one level.
constexpr int kMaxDepth = 64;

bool IsNodeKey(std::string_view key) {
    static constexpr std::string_view kKeys[] = {"name",     "active",   "tag",        "layer",   "rect",
                                                 "components", "children", "template", "persistent", "comment"};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// The path of `node` below `root` ("" for the root itself, the full path when it is not below it).
std::string RelativePath(const Node& node, const Node* root) {
    if (&node == root) return {};
    std::vector<const Node*> chain;
    for (const Node* at = &node; at && at != root; at = at->Parent()) chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->Name();
    }
    return path;
}

}  // namespace

// A component waiting for its reference pass. entry points into the caller's JSON or into a
// template held by keepAlive_, and scope into scopes_, so these must last until Resolve is done.
// The component is held by handle because it may be destroyed before then.
struct TemplateBuilder::Pending {
    Handle<Component> component;
    const ComponentTypeInfo* type;
    const nlohmann::json* entry;
    detail::BuildScope* scope;
};

class TemplateBuilder::Reader final : public TemplateReader {
public:
    Reader(TemplateBuilder& builder, detail::BuildScope& scope, Node& current)
        : builder_(builder), scope_(scope), current_(&current) {}

    const std::string& Source() const override { return scope_.source; }
    Node& Root() const override {
        Node* root = scope_.root.Get();
        return root ? *root : *current_;
    }
    Node& CurrentNode() const override { return *current_; }

    Node* ResolveNode(const nlohmann::json& reference) override {
        // A copy's JSON holds tokens, not paths, so the table's presence alone picks the way to
        // read.
        if (builder_.cloneTable_) return ResolveCopy(reference);
        std::string path;
        if (reference.is_string()) {
            path = reference.get<std::string>();
        } else if (reference.is_object() && reference.contains("path") && reference["path"].is_string()) {
            path = reference["path"].get<std::string>();
        } else {
            Warn("a reference must be a path string or {\"path\": ...}, not " + reference.dump());
            return nullptr;
        }
        Node& root = Root();
        if (path.empty() || path == ".") return &root;
        Node* found = root.Find(path);
        if (!found) Warn("no node at \"" + path + "\"");
        return found;
    }

    void Warn(std::string_view message) override {
        std::string where = RelativePath(*current_, scope_.root.Get());
        Log::Warning(scope_.source + ": " + (where.empty() ? std::string("(root)") : "'" + where + "'") + ": " +
                     std::string(message));
    }

    std::shared_ptr<const void> SharedObject(const nlohmann::json& token) override {
        // Without a clone table there is nothing to look up. A token such as {"$obj": 2} needs at
        // least three shared objects in the table; an index past the end gives null.
        if (!builder_.cloneTable_ || !token.is_object()) return nullptr;
        auto obj = token.find("$obj");
        if (obj == token.end() || !obj->is_number_unsigned()) return nullptr;
        const auto index = obj->get<std::size_t>();
        const auto& objects = builder_.cloneTable_->objects;
        return index < objects.size() ? objects[index] : nullptr;
    }

private:
    Node* ResolveCopy(const nlohmann::json& reference) {
        if (reference.is_object()) {
            if (auto ref = reference.find("$ref"); ref != reference.end() && ref->is_array()) {
                // [1, 0] means the root's second child, then that child's first child; an empty
                // array means the root itself.
                Node* at = scope_.root.Get();
                for (const auto& step : *ref) {
                    if (!at || !step.is_number_unsigned()) return nullptr;
                    at = at->GetChild(step.get<std::size_t>());
                }
                return at;
            }
            if (auto ext = reference.find("$ext"); ext != reference.end() && ext->is_number_unsigned()) {
                // An outside node that has since been destroyed gives null without a warning.
                const auto index = ext->get<std::size_t>();
                const auto& external = builder_.cloneTable_->external;
                return index < external.size() ? external[index].Get() : nullptr;
            }
        }
        Warn("unreadable reference in a copy: " + reference.dump());
        return nullptr;
    }

    TemplateBuilder& builder_;
    detail::BuildScope& scope_;
    Node* current_;
};

// keepAlive holds whatever owns the JSON for as long as the builder lives; null means the caller
// sees to that.
TemplateBuilder::TemplateBuilder(std::string source, std::shared_ptr<const void> keepAlive, Node* referenceRoot)
    : source_(std::move(source)), referenceRoot_(referenceRoot) {
    if (keepAlive) keepAlive_.push_back(std::move(keepAlive));
}

// Defined here because BuildScope and Pending are complete types only in this source file, and
// destroying the lists of them needs that.
TemplateBuilder::~TemplateBuilder() = default;

// Must come before Build: values read there may already ask for shared objects.
void TemplateBuilder::UseCloneTable(std::shared_ptr<detail::CloneTable> table) { cloneTable_ = std::move(table); }

Node* TemplateBuilder::Build(const nlohmann::json& node, Node& parent, const std::string& name) {
    // Resolve does its work once, so a component added later would be left without its references.
    if (resolved_) {
        Log::Error(source_ + ": nothing more can be built once references are resolved");
        return nullptr;
    }
    auto scope = std::make_unique<detail::BuildScope>();
    scope->source = source_;
    scope->root = referenceRoot_;
    // The scope lives on the heap, so pending entries can keep its address while scopes_ grows.
    detail::BuildScope& stored = *scope;
    scopes_.push_back(std::move(scope));
    return BuildNode(node, parent, stored, true, name, 0);
}

Node* TemplateBuilder::BuildNode(const nlohmann::json& json, Node& parent, detail::BuildScope& scope, bool top,
                                 const std::string& name, int depth) {
    if (!json.is_object()) {
        Log::Error(scope.source + ": a node must be a JSON object, not " + json.dump());
        return nullptr;
    }
    if (depth > kMaxDepth) {
        Log::Error(scope.source + ": the tree is nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return nullptr;
    }
    if (json.contains("template")) return BuildNested(json, parent, scope, top, name, depth);

    std::string nodeName = "Node";
    if (auto it = json.find("name"); it != json.end() && it->is_string()) nodeName = it->get<std::string>();
    if (!name.empty()) nodeName = name;
    Node* node = parent.GetEngine().CreateNode(nodeName, &parent);
    // Everything is built inactive below an inactive top, so no component wakes before the tree is complete.
    if (top) node->SetActive(false);
    // Inherited first, so a "layer" in the JSON can still replace it.
    node->SetLayer(parent.Layer());
    if (!scope.root) scope.root = Handle<Node>(node);

    Reader reader(*this, scope, *node);
    const std::optional<bool> active = ApplyNodeFields(*node, json, reader);
    // ApplyNodeFields may just have set the JSON's own name, so the caller's name is put back.
    if (!name.empty()) node->SetName(name);
    // The wanted state of a top is only noted here and applied by Activate; a missing "active"
    // counts as true. Lower nodes take theirs at once, which wakes nothing under the inactive top.
    if (top) tops_.push_back({Handle<Node>(node), active.value_or(true)});
    else if (active) node->SetActive(*active);

    // Components come before children, so pending_ lists a node's own components ahead of those
    // below it, and Resolve keeps that order.
    if (auto it = json.find("components"); it != json.end()) AddComponents(*node, *it, scope);
    if (auto it = json.find("children"); it != json.end()) {
        if (!it->is_array()) {
            reader.Warn("\"children\" must be an array");
        } else {
            for (const auto& child : *it) BuildNode(child, *node, scope, false, {}, depth + 1);
        }
    }
    return node;
}

Node* TemplateBuilder::BuildNested(const nlohmann::json& json, Node& parent, detail::BuildScope& scope, bool top,
                                   const std::string& name, int depth) {
    const auto& ref = json["template"];
    if (!ref.is_string()) {
        Log::Error(scope.source + ": \"template\" must be a resource path, not " + ref.dump());
        return nullptr;
    }
    const std::string path = ref.get<std::string>();
    // expanding_ holds only the templates being entered at the moment. Two instances of
    // "Prefabs/Row" side by side are fine because the path is popped after the first, while a Row
    // inside a Row finds itself here.
    if (std::find(expanding_.begin(), expanding_.end(), path) != expanding_.end()) {
        Log::Error(scope.source + ": template \"" + path + "\" contains itself");
        return nullptr;
    }
    std::shared_ptr<const Template> nested = Resources::Load<Template>(path);
    if (!nested) {
        Log::Error(scope.source + ": template \"" + path + "\" not found");
        return nullptr;
    }
    keepAlive_.push_back(nested);

    auto inner = std::make_unique<detail::BuildScope>();
    inner->source = nested->Source();
    detail::BuildScope& innerScope = *inner;
    scopes_.push_back(std::move(inner));

    expanding_.push_back(path);
    // No name is passed down, so the nested root first takes its own name; then the instance's
    // "name" and last the caller's replace it.
    Node* node = BuildNode(nested->Root(), parent, innerScope, top, {}, depth + 1);
    expanding_.pop_back();
    if (!node) return nullptr;

    // The instance's own members override the nested template's root; its components and children are added.
    Reader reader(*this, scope, *node);
    const std::optional<bool> active = ApplyNodeFields(*node, json, reader);
    if (!name.empty()) node->SetName(name);
    if (active) {
        // The nested BuildNode pushed one top, and the nodes below it push none, so the last entry
        // is this node's.
        if (top) tops_.back().active = *active;
        else node->SetActive(*active);
    }
    // These components are read with the outer scope, so their paths do not start at the nested
    // template's root.
    if (auto it = json.find("components"); it != json.end()) AddComponents(*node, *it, scope);
    if (auto it = json.find("children"); it != json.end() && it->is_array())
        for (const auto& child : *it) BuildNode(child, *node, scope, false, {}, depth + 1);
    return node;
}

// Applies the members present in json and leaves the others as they are, which lets an instance
// override just part of a nested root. A member of the wrong type is skipped with a warning.
// "active" is returned, empty when absent or not a boolean, because the caller decides when it
// takes effect.
std::optional<bool> TemplateBuilder::ApplyNodeFields(Node& node, const nlohmann::json& json, Reader& reader) {
    std::optional<bool> active;
    for (const auto& [key, value] : json.items()) {
        if (!IsNodeKey(key)) reader.Warn("a node has no member \"" + key + "\"");
    }
    if (auto it = json.find("name"); it != json.end()) {
        if (it->is_string()) node.SetName(it->get<std::string>());
        else reader.Warn("\"name\" must be a string");
    }
    if (auto it = json.find("active"); it != json.end()) {
        if (it->is_boolean()) active = it->get<bool>();
        else reader.Warn("\"active\" must be true or false");
    }
    if (auto it = json.find("tag"); it != json.end()) {
        if (it->is_string()) node.SetTag(it->get<std::string>());
        else reader.Warn("\"tag\" must be a string");
    }
    if (auto it = json.find("layer"); it != json.end()) {
        // -1 stands for anything unusable, so a wrong type ends in the same range check and
        // warning as an out-of-range number.
        int layer = -1;
        if (it->is_string()) layer = Layers::NameToLayer(it->get<std::string>());
        else if (it->is_number_integer()) layer = it->get<int>();
        if (layer >= 0 && layer < Layers::kCount) node.SetLayer(layer);
        else reader.Warn("unknown layer " + it->dump());
    }
    if (auto it = json.find("persistent"); it != json.end()) {
        if (it->is_boolean()) {
            // Only noted; Activate marks the node after it has set the tops' state.
            if (it->get<bool>()) persistent_.emplace_back(&node);
        } else {
            reader.Warn("\"persistent\" must be true or false");
        }
    }
    if (auto it = json.find("rect"); it != json.end()) {
        if (!it->is_object()) {
            reader.Warn("\"rect\" must be an object");
        } else {
            RectTransform& rect = node.Transform();
            const nlohmann::json& r = *it;
            // Handled before the single fields, so these can refine it: {"stretch": true,
            // "sizeDelta": [-20, 0]} keeps the anchors at 0 and 1 and ends with a sizeDelta of
            // -20, 0. With false nothing changes.
            if (auto s = r.find("stretch"); s != r.end()) {
                if (s->is_boolean()) {
                    if (s->get<bool>()) {
                        rect.anchorMin = {0, 0};
                        rect.anchorMax = {1, 1};
                        rect.sizeDelta = {0, 0};
                    }
                } else {
                    reader.Warn("\"rect.stretch\" must be true or false");
                }
            }
            auto vector2 = [&](const char* key, Vector2& field) {
                auto f = r.find(key);
                if (f != r.end() && !TemplateValue<Vector2>::Read(*f, field, reader))
                    reader.Warn(std::string("\"rect.") + key + "\" cannot take " + f->dump());
            };
            vector2("anchorMin", rect.anchorMin);
            vector2("anchorMax", rect.anchorMax);
            vector2("pivot", rect.pivot);
            vector2("anchoredPosition", rect.anchoredPosition);
            vector2("sizeDelta", rect.sizeDelta);
            if (auto f = r.find("scale"); f != r.end() && !TemplateValue<Vector3>::Read(*f, rect.localScale, reader))
                reader.Warn("\"rect.scale\" cannot take " + f->dump());
            if (auto f = r.find("rotation"); f != r.end() &&
                                              !TemplateValue<float>::Read(*f, rect.localRotation, reader))
                reader.Warn("\"rect.rotation\" cannot take " + f->dump());
            static constexpr std::string_view kRectKeys[] = {"anchorMin", "anchorMax", "pivot",   "anchoredPosition",
                                                             "sizeDelta", "scale",     "rotation", "stretch"};
            for (const auto& [key, value] : r.items())
                if (std::find(std::begin(kRectKeys), std::end(kRectKeys), key) == std::end(kRectKeys))
                    reader.Warn("\"rect\" has no member \"" + key + "\"");
        }
    }
    return active;
}

void TemplateBuilder::AddComponents(Node& node, const nlohmann::json& list, detail::BuildScope& scope) {
    Reader reader(*this, scope, node);
    if (!list.is_array()) {
        reader.Warn("\"components\" must be an array");
        return;
    }
    const std::string where = RelativePath(node, scope.root.Get());
    const std::string at = scope.source + ": " + (where.empty() ? std::string("(root)") : "'" + where + "'");
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Log::Error(at + ": a component entry needs a \"type\" name: " + entry.dump());
            continue;
        }
        const std::string type = entry["type"].get<std::string>();
        const ComponentTypeInfo* info = ComponentRegistry::Global().Find(type);
        if (!info) {
            Log::Error(at + ": unknown component type '" + type + "'");
            continue;
        }
        if (!info->CanCreate()) {
            Log::Error(at + ": component type '" + type + "' cannot be created from a template");
            continue;
        }
        Component* component = nullptr;
        // A std::exception from Create costs this component alone; the remaining entries are still
        // added.
        try {
            component = info->Create(node);
        } catch (const std::exception& error) {
            Log::Error(at + ": creating '" + type + "' failed: " + error.what());
        }
        if (!component) continue;
        if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
            if (enabled->is_boolean()) component->SetEnabled(enabled->get<bool>());
            else reader.Warn("'" + type + "' \"enabled\" must be true or false");
        }
        // Plain values only: a reference may name a node that is built later, so those wait for
        // Resolve.
        info->Read(*component, entry, PropertyPass::Values, reader);
        pending_.push_back({component->GetHandle(), info, &entry, &scope});
    }
}

void TemplateBuilder::Resolve() {
    if (resolved_) return;
    // Set before the loops, so a Build or Resolve called from component code in them is turned
    // away and pending_ cannot grow while it is walked.
    resolved_ = true;
    for (const auto& pending : pending_) {
        Component* component = pending.component.Get();
        if (!component || component->IsBeingDestroyed()) continue;
        Reader reader(*this, *pending.scope, component->GetNode());
        pending.type->Read(*component, *pending.entry, PropertyPass::References, reader);
    }
    // A separate loop, so that the reference pass is over for the whole list before the first hook
    // runs. Each component is looked up again because a hook may have destroyed it.
    for (const auto& pending : pending_) {
        Component* component = pending.component.Get();
        if (!component || component->IsBeingDestroyed()) continue;
        Reader reader(*this, *pending.scope, component->GetNode());
        pending.type->Loaded(*component, reader);
    }
}

void TemplateBuilder::Activate() {
    if (activated_) return;
    if (!resolved_) Resolve();
    // Set before any node wakes, so a nested call from a waking component returns at once.
    activated_ = true;
    for (const auto& top : tops_)
        if (Node* node = top.node.Get(); node && !node->IsBeingDestroyed()) node->SetActive(top.active);
    for (const auto& handle : persistent_)
        if (Node* node = handle.Get(); node && !node->IsBeingDestroyed()) node->MarkPersistent();
}

}  // namespace engine
