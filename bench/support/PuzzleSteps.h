#pragma once
// The two moves the puzzle benchmarks make on a board on screen: let it settle, and tap a cell as a finger does.

#include "core/GameController_Vantle.h"
#include "util/Loom.h"
#include "util/TimerManager.h"

#include "engine/core/Host.h"
#include "engine/input/EventSystem.h"
#include "engine/tween/Tweens.h"

namespace benchsupport {

// Frames until nothing moves (no tween, timer, queued action or routine); answers how many were stepped.
inline int SettleFrames(engine::Host& host, int maxFrames = 6000) {
    for (int frame = 1; frame <= maxFrames; ++frame) {
        host.Step();
        const TimerManager* timers = TimerManager::Existing();
        if (engine::Tweens::ActiveCount() == 0 && (!timers || timers->Count() == 0) && Loom::PendingCount() == 0 &&
            Loom::DelayedCount() == 0 && host.GetEngine().RoutineCount() == 0)
            return frame;
    }
    return maxFrames;
}

// A tap on the brick in `cell` (nothing on an empty cell), then the frame that delivers it.
inline void TapCell(engine::Host& host, GameController_Vantle& controller, engine::Vector2Int cell) {
    if (const NumberedBrick* brick = controller.Get(cell))
        engine::EventSystem::Of(host.GetEngine()).InjectTapOnNode(brick->sprite.Get()->GetNode());
    host.Step();
}

}  // namespace benchsupport
