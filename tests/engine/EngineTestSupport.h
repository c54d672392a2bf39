#pragma once
// Shared by the engine tests: a component that writes every notification it gets into a journal.

#include "engine/core/Engine.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // Everything written so far, joined by spaces, and forgotten.
    std::string Take() {
        std::string joined;
        for (const auto& line : lines) joined += (joined.empty() ? "" : " ") + line;
        lines.clear();
        return joined;
    }
};

// What a Recorder writes down: everything, only the lifecycle (no Start/Update/LateUpdate), or nothing.
enum class Notices { All, Lifecycle, None };

// Records "<label>.<Notification>"; the optional actions let a test change the tree from inside a callback.
class Recorder : public engine::Component {
public:
    Recorder(Journal& journal, std::string label, bool frameNotices = true)
        : Recorder(journal, std::move(label), frameNotices ? Notices::All : Notices::Lifecycle) {}
    Recorder(Journal& journal, std::string label, Notices notices)
        : journal_(journal), label_(std::move(label)), frameNotices_(notices == Notices::All),
          lifecycleNotices_(notices != Notices::None) {}

    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onLateUpdate;
    std::function<void(Recorder&)> onDestroy;
    const std::string& Label() const { return label_; }

protected:
    void Awake() override { Note(".Awake"); }
    void OnEnable() override { Note(".OnEnable"); }
    void Start() override {
        if (frameNotices_) journal_.Add(label_ + ".Start");
        Run(onStart);
    }
    void Update() override {
        if (frameNotices_) journal_.Add(label_ + ".Update");
        Run(onUpdate);
    }
    void LateUpdate() override {
        if (frameNotices_) journal_.Add(label_ + ".LateUpdate");
        Run(onLateUpdate);
    }
    void OnDisable() override { Note(".OnDisable"); }
    void OnDestroy() override {
        Note(".OnDestroy");
        Run(onDestroy);
    }
    void OnApplicationPause(bool paused) override { Note(paused ? ".Pause" : ".Resume"); }
    void OnApplicationQuit() override { Note(".Quit"); }

private:
    void Note(const char* what) {
        if (lifecycleNotices_) journal_.Add(label_ + what);
    }
    // A copy runs, so an action may replace or clear itself.
    void Run(const std::function<void(Recorder&)>& action) {
        if (!action) return;
        auto copy = action;
        copy(*this);
    }

    Journal& journal_;
    std::string label_;
    bool frameNotices_;
    bool lifecycleNotices_;
};

constexpr float kDt = 1.0f / 60.0f;

}  // namespace enginetest
