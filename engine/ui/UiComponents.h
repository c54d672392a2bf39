#pragma once
// Registers the UI's components with the template registry under their type names ("Canvas", "Image",
// "Text", "Button", ...), with their properties as templates write them. Runs on its own at start-up and
// whenever a UI system is made; call it before building templates in a program that names no UI type in
// code, and before registering a game component whose Base<> is a UI type. Idempotent.

namespace engine {

void RegisterUiComponents();

}  // namespace engine
