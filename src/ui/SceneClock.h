#pragma once
// Seconds of real time since the current scene was loaded (what toasts count in, so a toast over a paused game
// still goes): counted from the engine's start until the first scene load after the clock's first use, then from
// each scene load.

namespace UI {

class SceneClock {
public:
    SceneClock() = delete;
    // 0 without an engine.
    static double SecondsSinceSceneLoad();
};

}  // namespace UI
