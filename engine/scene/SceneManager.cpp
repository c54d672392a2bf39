/*
 * Replaces the current scene with one built from a template, either spread over frames or inside
 * one call. LoadSceneAsync only queues a job; Pump takes the front job through finding the
 * template, building it under an inactive staging node and activating it on a later frame.
 * LoadScene runs the same steps on a job of its own that never enters the queue. The caller and
 * the job share one SceneLoad, through which progress and completion are reported.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/template/TemplateBuilder.h"

#include <exception>

namespace engine {

// An exception from a callback run at once is logged here and does not reach the caller.
void SceneLoad::OnCompleted(std::function<void(SceneLoad&)> callback) {
    if (!callback) return;
    if (!done_) {
        completed.Subscribe(std::move(callback));
        return;
    }
    try {
        callback(*this);
    } catch (const std::exception& error) {
        Log::Error(std::string("scene load callback failed: ") + error.what());
    }
}

// The state is set before the event goes out, so callbacks see IsDone(), and one added from inside
// a callback runs at once.
void SceneLoad::Finish(bool failed) {
    progress_ = 1.0f;
    done_ = true;
    failed_ = failed;
    completed.Invoke(*this);
}

struct SceneManager::Job {
    std::shared_ptr<SceneLoad> load;
    std::uint64_t askedInFrame = 0;
    bool started = false;
    std::shared_ptr<const Template> scene;
    std::unique_ptr<TemplateBuilder> builder;
    Handle<Node> staging;
    std::size_t next = 0;    // top-level nodes built so far
    std::size_t total = 0;
    bool built = false;
    std::uint64_t builtInFrame = 0;
};

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

// Defaulted here because the queue's unique_ptr needs the complete Job type to delete it.
SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Of(Engine& engine) { return engine.Service<SceneManager>(); }

SceneManager* SceneManager::Current() {
    Engine* engine = Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

std::shared_ptr<const Template> SceneManager::FindScene(std::string_view name) const {
    const std::string path = std::string(kSceneFolder) + std::string(name);
    std::shared_ptr<const Template> scene = Resources::Load<Template>(path);
    if (!scene) Log::Error("scene '" + std::string(name) + "' cannot be loaded: there is no template \"" + path + "\"");
    return scene;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    auto job = std::make_unique<Job>();
    job->load = std::make_shared<SceneLoad>(std::string(name));
    job->askedInFrame = engine_.FrameCount();
    std::shared_ptr<SceneLoad> load = job->load;
    queue_.push_back(std::move(job));
    engine_.Wake();
    return load;
}

bool SceneManager::LoadScene(std::string_view name) {
    Job job;
    job.load = std::make_shared<SceneLoad>(std::string(name));
    job.scene = FindScene(name);
    if (!job.scene) return false;
    job.started = true;
    while (!BuildStep(job)) {
    }
    if (!job.built) return false;
    Activate(job);
    return true;
}

// Builds the next top-level node of the scene; true once everything is built (or the load has failed).
bool SceneManager::BuildStep(Job& job) {
    if (!job.builder) {
        // Staging hangs under the persistent root so that the ClearScene in Activate does not take
        // the new nodes along with the old scene.
        Node* staging = engine_.CreateNode("[loading scene " + job.load->SceneName() + "]", &engine_.PersistentRoot());
        staging->SetActive(false);
        job.staging = Handle<Node>(staging);
        const std::string source = std::string(kSceneFolder) + job.load->SceneName();
        job.builder = std::make_unique<TemplateBuilder>(source, job.scene, staging);
        const nlohmann::json& root = job.scene->Root();
        if (root.contains("components"))
            Log::Warning(source + ": a scene's root stands for the scene and has no components; they are ignored");
        if (auto children = root.find("children"); children != root.end()) {
            if (children->is_array()) job.total = children->size();
            else Log::Warning(source + ": \"children\" must be an array");
        }
    }
    // Looked up again on each step, since frames pass between steps and the node may be gone.
    // Returning true with `built` still false is how callers recognise a failed build.
    Node* staging = job.staging.Get();
    if (!staging || staging->IsBeingDestroyed()) {
        Log::Error("scene '" + job.load->SceneName() + "' was interrupted: its staging node was destroyed");
        return true;
    }
    if (job.next < job.total) {
        job.builder->Build(job.scene->Root()["children"][job.next], *staging);
        ++job.next;
    }
    if (job.next < job.total) {
        // With 4 top-level nodes the first step gives 0.9 × 1 / 4 = 0.225; the fourth falls
        // through to the end. A scene without children gets there on its first step.
        job.load->progress_ = 0.9f * static_cast<float>(job.next) / static_cast<float>(job.total);
        return false;
    }
    // References wait for the last node, because one may point to a node built later.
    job.builder->Resolve();
    job.load->progress_ = 0.9f;
    job.built = true;
    return true;
}

void SceneManager::Activate(Job& job) {
    // Copied because active_ is overwritten below, while the notifications need both scenes.
    const Scene old = active_;
    engine_.ClearScene();
    for (const auto& top : job.builder->Tops())
        if (Node* node = top.node.Get(); node && !node->IsBeingDestroyed()) node->SetParent(&engine_.SceneRoot());
    // Only after the top nodes have moved out, so that they do not go with their staging parent.
    engine_.Destroy(job.staging.Get());
    job.builder->Activate();
    active_ = Scene{job.load->SceneName(), nextSceneId_++};
    job.load->scene_ = active_;
    // The first load has no old scene, so only this event is skipped; activeSceneChanged then gets
    // an invalid old scene.
    if (old.IsValid()) sceneUnloaded.Invoke(old);
    sceneLoaded.Invoke(active_, LoadSceneMode::Single);
    activeSceneChanged.Invoke(old, active_);
    job.load->Finish(false);
}

void SceneManager::Pump() {
    if (queue_.empty()) return;
    engine_.KeepWorking();
    Job& job = *queue_.front();
    const std::uint64_t frame = engine_.FrameCount();
    if (job.askedInFrame >= frame) return;  // never in the frame (or the call) that asked

    if (!job.started) {
        job.started = true;
        job.scene = FindScene(job.load->SceneName());
        if (!job.scene) {
            // Popping destroys the job, so the load is kept alive here for its callbacks, which
            // then find this job gone from the queue.
            std::shared_ptr<SceneLoad> load = job.load;
            queue_.pop_front();
            load->Finish(true);
            return;
        }
    }
    // A job asked for in frame 10 with two top-level nodes builds them in frames 11 and 12, and
    // activates in 13 at the earliest.
    if (!job.built) {
        if (BuildStep(job)) {
            if (!job.built) {  // interrupted
                std::shared_ptr<SceneLoad> load = job.load;
                queue_.pop_front();
                load->Finish(true);
                return;
            }
            job.builtInFrame = frame;
        }
        return;
    }
    // Activation comes on a later frame than the one that finished building, and only when allowed.
    if (frame <= job.builtInFrame || !job.load->AllowSceneActivation()) return;
    std::unique_ptr<Job> done = std::move(queue_.front());
    queue_.pop_front();
    Activate(*done);
}

}  // namespace engine
