#pragma once
// Instantiate: templates and existing node trees turned into new nodes.
//
// The copy is built inactive, every property is applied, then every reference (second pass), then the OnLoaded
// hooks; only then is it activated (if its root says "active": true, the default), so Awake and OnEnable see
// fully set up components. Unknown component types are logged as errors and unknown properties as warnings;
// the rest of the tree still builds.

#include "engine/core/Node.h"
#include "engine/template/Template.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace engine {

// Builds `templ` under `parent` (nullptr: top level of the current engine's scene). The root keeps the rectangle
// the template gives it, relative to its new parent (a template has no place of its own on the screen, so
// keepLocalLayout changes nothing here; it is there to read like the copy below). `name` renames the root
// (empty: the template root's name + "(Clone)"). Answers the new root, or nullptr (error logged) when
// the template is empty or there is nowhere to build it.
Node* Instantiate(const Template& templ, Node* parent = nullptr, bool keepLocalLayout = true, std::string name = {});
Node* Instantiate(const std::shared_ptr<const Template>& templ, Node* parent = nullptr, bool keepLocalLayout = true,
                  std::string name = {});

// Copies `original` and everything below it under `parent` (nullptr: the original's parent). With keepLocalLayout
// the copy keeps the original's rectangle values relative to its new parent; without, its pivot stays where the
// original's is on the screen (scale and rotation stay local). Every registered
// component is copied through its registered properties; references inside the copied tree point into the copy,
// references outside it stay as they are. Components of unregistered types are left out (warning). The copy is
// active when the original is active itself. Name: `name`, or the original's + "(Clone)".
Node* Instantiate(const Node& original, Node* parent = nullptr, bool keepLocalLayout = true, std::string name = {});

// A node tree as template JSON (what Instantiate(node) copies through). References inside the tree are written
// as paths from `root`; references that leave it are written as null.
nlohmann::json SerializeNode(const Node& root);

}  // namespace engine
