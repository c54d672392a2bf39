#pragma once
// A template: a parsed JSON tree of nodes with components (format: engine/template/README.md). Loaded from the
// resource folder by path ("View/GameView" → res/View/GameView.json) through Resources, cached for the run and
// shared; immutable once made. Instantiate (Instantiate.h) turns it into nodes.

#include "engine/resources/ResourceKind.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Template {
public:
    // `source` names the template in log lines (its resource path, or where code made it).
    Template(std::string source, nlohmann::json root) : source_(std::move(source)), root_(std::move(root)) {}

    // A template made by code (tests, tools).
    static std::shared_ptr<const Template> FromJson(nlohmann::json root, std::string source = "(code)") {
        return std::make_shared<const Template>(std::move(source), std::move(root));
    }

    const std::string& Source() const { return source_; }
    const nlohmann::json& Root() const { return root_; }
    // The root node's "name" ("" when it has none).
    std::string Name() const;

private:
    std::string source_;
    nlohmann::json root_;
};

// Templates are ".json" files; a file that does not parse is logged as an error and yields nothing.
template <>
struct ResourceKind<Template> {
    static constexpr std::string_view kName = "template";
    static constexpr std::array<std::string_view, 1> kExtensions{".json"};
    static std::shared_ptr<const Template> Decode(std::shared_ptr<const Bytes> bytes, const std::string& path);
};

}  // namespace engine
