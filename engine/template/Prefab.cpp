/*
 * Copies or builds what a Prefab names, and converts prefabs and shared templates to and from
 * JSON. Write and Read must agree on the forms: null for empty, a node reference as the writer
 * makes it, and an object with "template" for a template. Inside that object the template is a
 * shared-object token when the writer takes objects, or else its resource path.
 */
#include "engine/template/Prefab.h"

#include "engine/resources/Resources.h"
#include "engine/template/Instantiate.h"

namespace engine {

Node* Prefab::Instantiate(Node* parent, bool keepLocalLayout, std::string name) const {
    // The engine:: prefix is needed because this member hides the free function of the same name.
    // A node that is gone gives null here and falls through to the template.
    if (Node* node = node_.Get()) return engine::Instantiate(*node, parent, keepLocalLayout, std::move(name));
    if (template_) return engine::Instantiate(*template_, parent, keepLocalLayout, std::move(name));
    return nullptr;
}

bool TemplateValue<std::shared_ptr<const Template>>::Read(const nlohmann::json& in,
                                                          std::shared_ptr<const Template>& out,
                                                          TemplateReader& reader) {
    if (in.is_null()) {
        out.reset();
        return true;
    }
    if (in.is_object()) {  // a copy hands the very template over
        auto shared = reader.SharedObject(in);
        if (!shared) return false;
        // The cast is unchecked; it relies on the token having been made by Write below, which
        // shares only templates.
        out = std::static_pointer_cast<const Template>(shared);
        return true;
    }
    if (!in.is_string()) return false;
    const auto path = in.get<std::string>();
    auto loaded = Resources::Load<Template>(path);
    if (!loaded) {
        reader.Warn("template \"" + path + "\" not found");
        return false;
    }
    out = std::move(loaded);
    return true;
}

nlohmann::json TemplateValue<std::shared_ptr<const Template>>::Write(const std::shared_ptr<const Template>& value,
                                                                     TemplateWriter& writer) {
    if (!value) return nullptr;
    nlohmann::json shared = writer.ShareObject(value);
    return shared.is_null() ? nlohmann::json(value->Source()) : shared;
}

bool TemplateValue<Prefab>::Read(const nlohmann::json& in, Prefab& out, TemplateReader& reader) {
    if (in.is_null()) {
        out = Prefab();
        return true;
    }
    // Only the "template" key marks a resource; other objects, such as {"$ref": [1, 0]}, are node
    // references and go to ResolveNode.
    if (in.is_object() && in.contains("template")) {
        std::shared_ptr<const Template> templ;
        if (!TemplateValue<std::shared_ptr<const Template>>::Read(in["template"], templ, reader)) return false;
        out = Prefab(std::move(templ));
        return true;
    }
    Node* node = reader.ResolveNode(in);
    if (!node) return false;
    out = Prefab(Handle<Node>(node));
    return true;
}

nlohmann::json TemplateValue<Prefab>::Write(const Prefab& value, TemplateWriter& writer) {
    if (Node* node = value.GetNode()) return writer.NodeRef(node);
    if (const auto& templ = value.GetTemplate())
        return nlohmann::json{{"template", TemplateValue<std::shared_ptr<const Template>>::Write(templ, writer)}};
    return nullptr;
}

}  // namespace engine
