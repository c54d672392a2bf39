/*
 * Turns the bytes of a JSON resource into a shared Template, and reads the root node's name out of
 * one.
 */
#include "engine/template/Template.h"

#include "engine/core/Log.h"

#include <exception>

namespace engine {

std::string Template::Name() const {
    if (root_.is_object()) {
        auto name = root_.find("name");
        if (name != root_.end() && name->is_string()) return name->get<std::string>();
    }
    return {};
}

std::shared_ptr<const Template> ResourceKind<Template>::Decode(std::shared_ptr<const Bytes> bytes,
                                                               const std::string& path) {
    // The last argument turns exceptions off, so malformed input comes back as a discarded value,
    // tested next, instead of throwing.
    nlohmann::json root = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (root.is_discarded()) {
        Log::Error("template \"" + path + "\" is not valid JSON");
        return nullptr;
    }
    if (!root.is_object()) {
        Log::Error("template \"" + path + "\" must be a JSON object (its root node)");
        return nullptr;
    }
    return std::make_shared<const Template>(path, std::move(root));
}

}  // namespace engine
