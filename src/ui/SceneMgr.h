#pragma once
// SceneMgr: switches the active scene asynchronously, replacing the current one, optionally behind the
// scene-loading view. The UI (canvas root, views, context stack) survives every switch. An engine object that
// survives scene loads, made on first access. Main thread only.
//
//   SceneMgr::Instance()->LoadSceneAsync("Game", true, [] { /* push the game screen */ }, 0);

#include "ui/BaseContext.h"
#include "ui/UIType.h"
#include "util/SceneSingleton.h"

#include "engine/core/Routine.h"

#include <functional>
#include <string>

// The scene-loading overlay's opening; no arguments.
class SceneLoadingContext : public UI::BaseContext {
public:
    SceneLoadingContext() : BaseContext(UI::UIType::SceneLoadingView) {}
};

class SceneMgr : public SceneSingleton<SceneMgr> {
public:
    using Callback = std::function<void()>;

    bool isInit = false;
    float enterTime = 0.0f;                        // not used by any flow
    static inline std::string activeSceneName;     // not used by any flow

    // Once: keeps this object across scene loads.
    void Initialize() override;
    // Loads `sceneName` in place of the current scene; with `showLoading` the loading view covers the switch
    // (pushed before, popped once the new scene is active and before `callback`). `delay` is accepted and not
    // applied: loading starts at once.
    void LoadSceneAsync(const std::string& sceneName, bool showLoading, Callback callback, float delay);
    // Replaces the scene now, then `callback`.
    void LoadScene(const std::string& sceneName, Callback callback);
    // The active scene's name ("" before the first load).
    std::string CurrentSceneName() const;

protected:
    void onAwake() override { Initialize(); }

private:
    static engine::Routine Switch(SceneMgr* self, std::string sceneName, bool showLoading, Callback callback);
};
