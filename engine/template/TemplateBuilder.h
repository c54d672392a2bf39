#pragma once
// The builder behind Instantiate and scene loading: nodes from template JSON in two passes (values while
// building, references once everything exists), then OnLoaded hooks, then activation. Scene loading uses it
// directly to build one top-level node per frame; everything else goes through Instantiate.h.

#include "engine/core/Handle.h"
#include "engine/core/Node.h"
#include "engine/template/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

namespace detail {
struct BuildScope;
// A copy's references: inside the copied tree they are child-index paths ({"$ref": [0, 2]} from the copy's
// root); outside it they name one of these nodes ({"$ext": k}).
struct CloneTable {
    std::vector<Handle<Node>> external;
    std::vector<std::shared_ptr<const void>> objects;  // {"$obj": k}: shared objects passed as they are
};
}  // namespace detail

class TemplateBuilder {
public:
    // `source` names the data in log lines. `keepAlive` holds whatever owns the JSON passed to Build (a
    // Template) until the builder is done. With `referenceRoot` set, reference paths start there (a scene's
    // staging node); otherwise at each built top node.
    TemplateBuilder(std::string source, std::shared_ptr<const void> keepAlive, Node* referenceRoot = nullptr);
    ~TemplateBuilder();
    TemplateBuilder(const TemplateBuilder&) = delete;
    TemplateBuilder& operator=(const TemplateBuilder&) = delete;

    // Builds one node and its subtree from `node` as the last child of `parent`, inactive until Activate().
    // `name` (if not empty) replaces the JSON's name. nullptr when nothing could be built (error logged).
    Node* Build(const nlohmann::json& node, Node& parent, const std::string& name = {});
    // Second pass: references of everything built so far, then the OnLoaded hooks. Once.
    void Resolve();
    // Each built top node takes the "active" its JSON gave it; nodes marked "persistent" move under the
    // persistent root. Once, after Resolve.
    void Activate();

    // The top nodes built so far (in build order) and whether each is to be active.
    struct Top {
        Handle<Node> node;
        bool active = true;
    };
    const std::vector<Top>& Tops() const { return tops_; }

    // For copies of existing trees (Instantiate(node)): references in the JSON are the copy writer's tokens.
    void UseCloneTable(std::shared_ptr<detail::CloneTable> table);

private:
    struct Pending;
    class Reader;

    Node* BuildNode(const nlohmann::json& node, Node& parent, detail::BuildScope& scope, bool top,
                    const std::string& name, int depth);
    Node* BuildNested(const nlohmann::json& node, Node& parent, detail::BuildScope& scope, bool top,
                      const std::string& name, int depth);
    // Applies the node members present in `json`; answers its "active" if it has one.
    std::optional<bool> ApplyNodeFields(Node& node, const nlohmann::json& json, Reader& reader);
    void AddComponents(Node& node, const nlohmann::json& list, detail::BuildScope& scope);

    std::string source_;
    std::vector<std::shared_ptr<const void>> keepAlive_;
    Handle<Node> referenceRoot_;
    std::vector<std::unique_ptr<detail::BuildScope>> scopes_;
    std::vector<Pending> pending_;
    std::vector<Top> tops_;
    std::vector<Handle<Node>> persistent_;
    std::vector<std::string> expanding_;  // template sources being built, against cycles
    std::shared_ptr<detail::CloneTable> cloneTable_;
    bool resolved_ = false;
    bool activated_ = false;
};

}  // namespace engine
