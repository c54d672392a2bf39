/*
 * Registers the demo's components first, then starts loading the scene that uses them.
 */
#include "engine/demo/Demo.h"

#include "engine/demo/DemoDirector.h"
#include "engine/scene/SceneManager.h"

namespace engine {

std::shared_ptr<SceneLoad> LoadDemoScene(Engine& engine) {
    RegisterDemoComponents();
    return SceneManager::Of(engine).LoadSceneAsync("Demo");
}

}  // namespace engine
