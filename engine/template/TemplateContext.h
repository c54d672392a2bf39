#pragma once
// What a property reader or writer can ask while a tree is being built from JSON or written out to it:
// the node being worked on, the root that reference paths start from, reference resolution, and warnings that
// name the template and the node. Made by the template builder; property code only uses them.

#include "engine/core/Node.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TemplateReader {
public:
    virtual ~TemplateReader() = default;

    // Where the data comes from, for log lines: a resource path ("View/GameView") or "copy of <node path>".
    virtual const std::string& Source() const = 0;
    // The root of the tree being built; reference paths are relative to it.
    virtual Node& Root() const = 0;
    // The node whose components are being read.
    virtual Node& CurrentNode() const = 0;
    // The node a reference names (a path string, {"path": ..}, or a copy's own form), or nullptr (warned).
    // Only meaningful in the reference pass (TemplateValue<V>::kReference), when the whole tree exists.
    virtual Node* ResolveNode(const nlohmann::json& reference) = 0;

    // The component a reference names: the `index`-th T (0 unless given) on the node ResolveNode finds.
    template <typename T>
    T* ResolveComponent(const nlohmann::json& reference) {
        Node* node = ResolveNode(reference);
        if (!node) return nullptr;
        std::size_t index = 0;
        if (reference.is_object() && reference.contains("index")) {
            const auto& value = reference["index"];
            if (!value.is_number_unsigned()) {
                Warn("reference index must be a non-negative integer: " + reference.dump());
                return nullptr;
            }
            index = value.get<std::size_t>();
        }
        std::vector<T*> found = node->GetComponents<T>();
        if (index >= found.size()) {
            Warn("no such component at " + reference.dump());
            return nullptr;
        }
        return found[index];
    }

    // A warning naming the source and the current node.
    virtual void Warn(std::string_view message) = 0;

    // The object a copy passed along with TemplateWriter::ShareObject, or nullptr (always, outside copies).
    virtual std::shared_ptr<const void> SharedObject(const nlohmann::json& token) {
        (void)token;
        return nullptr;
    }
};

class TemplateWriter {
public:
    virtual ~TemplateWriter() = default;

    // The root of the tree being written; references are written relative to it.
    virtual const Node& Root() const = 0;
    // How a reference to `node` is written (null for none, or for a node this writer cannot name).
    virtual nlohmann::json NodeRef(const Node* node) = 0;
    // Copies of node trees can hand a shared object (a sprite made by code, a controller) to the copy as it is:
    // answers a token for TemplateReader::SharedObject, or null when this writer writes files.
    virtual nlohmann::json ShareObject(std::shared_ptr<const void> object) {
        (void)object;
        return nullptr;
    }

    // How a reference to a component is written: its node, and its index among the T on that node.
    template <typename T>
    nlohmann::json ComponentRef(const T* component) {
        if (!component) return nullptr;
        const Node& node = component->GetNode();
        nlohmann::json ref = NodeRef(&node);
        if (ref.is_null()) return ref;
        std::vector<T*> same = node.GetComponents<T>();
        std::size_t index = 0;
        for (; index < same.size(); ++index)
            if (same[index] == component) break;
        if (index == 0 && !ref.is_object()) return ref;
        if (!ref.is_object()) ref = nlohmann::json{{"path", ref}};
        ref["index"] = index;
        return ref;
    }
};

}  // namespace engine
