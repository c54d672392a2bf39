/*
 * Switches scenes either through a coroutine, which can hide the wait behind the loading view, or
 * through one direct call. Both routes finish with the optional callback. The coroutine runs as a
 * routine of this component and takes the engine from it.
 */
#include "ui/SceneMgr.h"

#include "ui/ContextManager.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

#include <memory>
#include <utility>

void SceneMgr::Initialize() {
    // The flag is set before the base call, so a repeated Initialize, from onAwake or from
    // outside, does nothing.
    if (isInit) return;
    isInit = true;
    SceneSingleton<SceneMgr>::Initialize();
}

void SceneMgr::LoadSceneAsync(const std::string& sceneName, bool showLoading, Callback callback, float) {
    StartRoutine(Switch(this, sceneName, showLoading, std::move(callback)));
}

// The name and the callback are taken by value so that the coroutine's frame owns them: the
// caller's string may be gone by the time the routine resumes.
engine::Routine SceneMgr::Switch(SceneMgr* self, std::string sceneName, bool showLoading, Callback callback) {
    std::shared_ptr<engine::SceneLoad> load = engine::SceneManager::Of(self->GetEngine()).LoadSceneAsync(sceneName);
    // The waits capture a plain pointer (the frame keeps `load` alive): g++ 12 destroys a predicate temporary of
    // a co_await twice, which a capture with a destructor turns into a use-after-free.
    engine::SceneLoad* pending = load.get();
    if (showLoading) {
        UI::ContextManager::PushContext(std::make_shared<SceneLoadingContext>(), true);
        load->SetAllowSceneActivation(false);
        // One frame at most, not a wait for 0.9: at progress 0.3 the routine resumes on the next
        // frame and allows activation, and the wait for IsDone covers the rest of the load.
        if (load->Progress() < 0.9f) co_await engine::NextFrame();
        load->SetAllowSceneActivation(true);
        co_await engine::Until([pending] { return pending->IsDone(); });
        UI::ContextManager::Instance().Pop(UI::UIType::SceneLoadingView, true);
    } else {
        co_await engine::Until([pending] { return pending->IsDone(); });
    }
    if (callback) callback();
}

void SceneMgr::LoadScene(const std::string& sceneName, Callback callback) {
    engine::SceneManager::Of(GetEngine()).LoadScene(sceneName);
    if (callback) callback();
}

std::string SceneMgr::CurrentSceneName() const {
    return engine::SceneManager::Of(GetEngine()).ActiveSceneName();
}
