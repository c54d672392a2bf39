#pragma once
// Updates every timer once a frame in the engine's timers phase. Made with the first timer.

#include "util/ComponentSingleton.h"

#include <memory>
#include <vector>

class Timer;

class TimerManager : public ComponentSingleton<TimerManager> {
public:
    // Takes a new timer; it is first updated in the next timers phase that begins after this call.
    void Add(std::shared_ptr<Timer> timer);
    void CancelAll();
    // Timers not yet finished.
    std::size_t Count() const;

protected:
    void onAwake() override;
    void OnDestroy() override;

private:
    void UpdateTimers();

    engine::FrameHookId hook_ = 0;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<Timer>> added_;
};
