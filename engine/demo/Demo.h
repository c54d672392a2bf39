#pragma once
// Opening the engine's demo scene ("Scene/Demo", assets/templates/Scene/Demo.json) in a running engine.

#include <memory>

namespace engine {

class Engine;
class SceneLoad;

// Registers the demo's components and starts loading the demo scene (it replaces the current one).
std::shared_ptr<SceneLoad> LoadDemoScene(Engine& engine);

}  // namespace engine
