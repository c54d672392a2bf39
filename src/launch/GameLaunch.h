#pragma once
// GameLaunch: the launch scene's component that brings the game up when it starts, one step after another, each
// at least a frame after the last, moving the launch view's progress as it goes:
//   configuration and language table (5) → analytics and ads (7) → remote configuration (8) → save file (10)
//   → player record → UI manager, context stack, buses, audio, scene manager (60) → 1.5 s at 100 → hand-over
//   → "APP_LOAD_FINISH" with the load time.
// No step has a time limit of its own: a load that never completes holds the launch where it is.
// Main thread only.

#include "engine/core/Component.h"

#include <string>

namespace engine {
class Routine;
}

class GameLaunch : public engine::Component {
public:
    static constexpr float kHandOverPauseSeconds = 1.5f;
    static constexpr int kTargetFrameRate = 30;

    // Real time since the start of the run, taken when the sequence begins.
    float loadStartTime = 0.0f;
    // Both the configuration and the language table have loaded.
    bool isCompleted = false;

    // LaunchView::SetProgress.
    void SetProgress(const std::string& context, int progress);
    // The hand-over: the launch view goes; a player who finished the tutorial goes home (LaunchToHome), a new
    // player gets the first-launch guide over the launch scene and the battle heartbeat starts.
    void EnterHome();

protected:
    void Start() override;

private:
    static engine::Routine Launch(GameLaunch* self);
};
