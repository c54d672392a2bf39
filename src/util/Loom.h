#pragma once
// Loom: runs actions on the main thread in a later frame, now or after a delay in game time.
//
// Queuing is safe from any thread. Once per frame, in the engine's main-thread-queue phase, a run takes every
// action queued so far (in queuing order), then every delayed action whose due game time has come (in queuing
// order). Anything queued during a run waits for the next one. Delays count game time, so a frozen game clock
// (time scale 0) holds them back. An action that throws is logged and the run goes on.
//
// The runner lives on a component ("LoomRunner", kept across scene changes) made on first use from the main thread;
// work queued from other threads before that waits for it (Loom::Initialize makes it up front).

#include <functional>

class Loom {
public:
    // Runs `action` on the main thread at the next queue run.
    static void QueueOnMainThread(std::function<void()> action);
    // Runs `action` at the first queue run at which the game clock has passed now + `time` seconds;
    // `time` 0 (or less) is the plain call above.
    static void QueueOnMainThread(std::function<void()> action, float time);

    // Makes the runner in the current engine if there is none yet. Main thread only.
    static void Initialize();

    // Test only: drops every queued action, so the next test starts empty.
    static void ResetForTests();
    // Actions waiting (plain, delayed), for tests and diagnostics.
    static std::size_t PendingCount();
    static std::size_t DelayedCount();
};
