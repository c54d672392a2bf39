#pragma once
// Scenes: templates under "Scene/<name>" (format: engine/template/README.md). Loading one replaces the scene:
// every scene node goes (Engine::ClearScene), the persistent root and everything marked persistent stay.
//
//   auto load = engine::SceneManager::Of(engine).LoadSceneAsync("Game");
//   load->SetAllowSceneActivation(false);      // hold at 0.9 until released
//   ... load->Progress() ...                    // 0 → 0.9 while building, 1 when done
//   load->SetAllowSceneActivation(true);
//   load->OnCompleted([](engine::SceneLoad&) { ... });
//
// An asynchronous load never changes anything inside the call. From the next frame on it builds one top-level
// node of the scene per frame, out of sight (inactive, under a staging node), with progress 0.9 × built / total.
// Once everything is built and references are resolved, progress is 0.9; activation follows on a later frame when
// allowed: the old scene is cleared, the new nodes move into the scene and wake, and the notifications go out in
// this order: sceneUnloaded(old), sceneLoaded(new), activeSceneChanged(old, new). Then progress is 1, IsDone()
// and the completion callbacks run. Loads asked for while one is running wait their turn.
//
// A scene that does not exist is an error: its load completes (Failed(), progress 1) on the next frame without
// touching the current scene. All of it runs in the Update phase, after the components' Update. Main thread only.

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/template/Template.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TemplateBuilder;

// A loaded scene, as notifications name it. Each load makes a new one (a reload is a different scene).
struct Scene {
    std::string name;
    std::uint64_t id = 0;  // 0: no scene

    bool IsValid() const { return id != 0; }
    friend bool operator==(const Scene&, const Scene&) = default;
};

enum class LoadSceneMode : int { Single = 0 };

// One asynchronous scene load, as its caller sees it.
class SceneLoad {
public:
    explicit SceneLoad(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    const std::string& SceneName() const { return sceneName_; }
    // 0 at first, up to 0.9 while building, 0.9 while activation is held, 1 once done.
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    // True when the scene could not be loaded (done, and the current scene untouched).
    bool Failed() const { return failed_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    // False holds the load at 0.9 (built, not activated) until set back to true.
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    // The scene this load made (valid once done without failure).
    const Scene& LoadedScene() const { return scene_; }
    // Runs `callback` once the load is done (at once when it already is).
    void OnCompleted(std::function<void(SceneLoad&)> callback);

    Event<SceneLoad&> completed;

private:
    friend class SceneManager;
    void Finish(bool failed);

    std::string sceneName_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    bool allowActivation_ = true;
    Scene scene_;
};

class SceneManager {
public:
    static constexpr FramePhase kPhase = FramePhase::Update;
    // Where scene templates live: "Scene/" + name.
    static constexpr std::string_view kSceneFolder = "Scene/";

    explicit SceneManager(Engine& engine);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The scene manager of `engine` (made on first use, gone with the engine).
    static SceneManager& Of(Engine& engine);
    // The current engine's, or nullptr without an engine.
    static SceneManager* Current();

    // Starts replacing the scene with "Scene/<name>"; see the top of this file.
    std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
    // Replaces the scene now, inside the call (the old nodes are freed at the end of the frame). False (error
    // logged, nothing changed) when the scene does not exist. Loads waiting in the queue still run afterwards.
    bool LoadScene(std::string_view name);

    const Scene& ActiveScene() const { return active_; }
    const std::string& ActiveSceneName() const { return active_.name; }
    // True while an asynchronous load is queued or running.
    bool IsLoading() const { return !queue_.empty(); }

    Event<const Scene&, LoadSceneMode> sceneLoaded;
    Event<const Scene&> sceneUnloaded;
    Event<const Scene&, const Scene&> activeSceneChanged;  // (old, new)

    // One frame of the queue (the engine calls it in kPhase).
    void Pump();

private:
    struct Job;

    std::shared_ptr<const Template> FindScene(std::string_view name) const;
    bool BuildStep(Job& job);
    void Activate(Job& job);

    Engine& engine_;
    std::uint64_t nextSceneId_ = 1;
    Scene active_;
    std::deque<std::unique_ptr<Job>> queue_;
};

}  // namespace engine
