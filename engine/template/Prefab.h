#pragma once
// Prefab: a property that says what to instantiate: a node of the same tree (a template kept inactive in a view
// or scene, as the game keeps its brick and its list rows) or a template resource.
//
// In a template: a path string names a node of the same template ("Board/BrickTemplate");
// {"template": "Prefabs/Row"} names a template resource. A plain template resource property is a
// std::shared_ptr<const Template>, written as its resource path.

#include "engine/core/Handle.h"
#include "engine/core/Node.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateValue.h"

#include <memory>
#include <string>

namespace engine {

class Prefab {
public:
    Prefab() = default;
    explicit Prefab(Handle<Node> node) : node_(node) {}
    explicit Prefab(std::shared_ptr<const Template> templ) : template_(std::move(templ)) {}

    // True when it names neither a live node nor a template.
    bool IsEmpty() const { return !node_ && !template_; }
    Node* GetNode() const { return node_.Get(); }
    const std::shared_ptr<const Template>& GetTemplate() const { return template_; }
    // Copies the node or builds the template (Instantiate.h); nullptr when empty.
    Node* Instantiate(Node* parent, bool keepLocalLayout = true, std::string name = {}) const;

private:
    Handle<Node> node_;
    std::shared_ptr<const Template> template_;
};

template <>
struct TemplateValue<std::shared_ptr<const Template>> {
    static bool Read(const nlohmann::json& in, std::shared_ptr<const Template>& out, TemplateReader& reader);
    static nlohmann::json Write(const std::shared_ptr<const Template>& value, TemplateWriter& writer);
};

template <>
struct TemplateValue<Prefab> {
    static constexpr bool kReference = true;
    static bool Read(const nlohmann::json& in, Prefab& out, TemplateReader& reader);
    static nlohmann::json Write(const Prefab& value, TemplateWriter& writer);
};

}  // namespace engine
