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

// Records "<label>.<Notification>"; the optional actions let a test change the tree from inside a callback.
class Recorder : public engine::Component {
public:
    Recorder(Journal& journal, std::string label, bool frameNotices = true)
        : journal_(journal), label_(std::move(label)), frameNotices_(frameNotices) {}

    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onLateUpdate;
    std::function<void(Recorder&)> onDestroy;
    const std::string& Label() const { return label_; }

protected:
    void Awake() override { journal_.Add(label_ + ".Awake"); }
    void OnEnable() override { journal_.Add(label_ + ".OnEnable"); }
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
    void OnDisable() override { journal_.Add(label_ + ".OnDisable"); }
    void OnDestroy() override {
        journal_.Add(label_ + ".OnDestroy");
        Run(onDestroy);
    }
    void OnApplicationPause(bool paused) override { journal_.Add(label_ + (paused ? ".Pause" : ".Resume")); }
    void OnApplicationQuit() override { journal_.Add(label_ + ".Quit"); }

private:
    // A copy runs, so an action may replace or clear itself.
    void Run(const std::function<void(Recorder&)>& action) {
        if (!action) return;
        auto copy = action;
        copy(*this);
    }

    Journal& journal_;
    std::string label_;
    bool frameNotices_;
};

constexpr float kDt = 1.0f / 60.0f;

}  // namespace enginetest
