#include "ui/SceneClock.h"

#include "engine/scene/SceneManager.h"
#include "util/ComponentSingleton.h"

namespace UI {

namespace {

// Lives on its own persistent object, so it follows the engine it was made in and goes with it.
class SceneLoadWatch : public ComponentSingleton<SceneLoadWatch> {
public:
    double loadedAt = 0.0;  // real time of the last scene load seen (0: the engine's start)

protected:
    void onAwake() override {
        // The handler outlives nothing it needs: the scene manager and this object both go with the engine,
        // and a watch destroyed before that is simply not found any more.
        const engine::Handle<SceneLoadWatch> self = engine::HandleOf(this);
        engine::SceneManager::Of(GetEngine()).sceneLoaded.Subscribe([self](const engine::Scene&, engine::LoadSceneMode) {
            if (SceneLoadWatch* watch = self.Get()) watch->loadedAt = watch->GetEngine().UnscaledTime();
        });
    }
};

}  // namespace

double SceneClock::SecondsSinceSceneLoad() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return 0.0;
    SceneLoadWatch* watch = SceneLoadWatch::GetSingleton();
    return watch ? engine->UnscaledTime() - watch->loadedAt : engine->UnscaledTime();
}

}  // namespace UI
