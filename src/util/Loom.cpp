#include "util/Loom.h"

#include "engine/core/Engine.h"
#include "util/ComponentSingleton.h"
#include "util/GameUtil.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct DelayedItem {
    double due = 0;  // game seconds; NaN until the main thread knows the clock
    float delay = 0;
    std::function<void()> action;
};

// The two lists and their locks: the only data shared with other threads.
struct LoomLists {
    std::mutex pendingMutex;
    std::vector<std::function<void()>> pending;
    std::mutex delayedMutex;
    std::vector<DelayedItem> delayed;
    // The engine to wake when work arrives from another thread; set and cleared by the runner.
    std::mutex engineMutex;
    engine::Engine* engine = nullptr;
    // Game time of the latest run, for delays queued off the main thread (NaN: no run yet).
    std::atomic<double> gameTime{std::numeric_limits<double>::quiet_NaN()};
};

LoomLists& Lists() {
    static LoomLists* lists = new LoomLists;  // queued from other threads even during exit
    return *lists;
}

// The program's main thread: the one that ran static initialisation, where the engine lives.
const std::thread::id kMainThread = std::this_thread::get_id();

bool OnMainThread() { return std::this_thread::get_id() == kMainThread; }

class LoomRunner : public ComponentSingleton<LoomRunner> {
public:
    void Run() {
        LoomLists& lists = Lists();
        double now = GetEngine().Time();
        lists.gameTime.store(now);

        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(lists.pendingMutex);
            work.swap(lists.pending);
        }
        for (auto& action : work) GameUtil::TryCatchAction(action);

        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(lists.delayedMutex);
            auto keep = lists.delayed.begin();
            for (auto& item : lists.delayed) {
                if (std::isnan(item.due)) item.due = now + item.delay;
                if (item.due <= now) {
                    due.push_back(std::move(item.action));
                } else {
                    *keep++ = std::move(item);
                }
            }
            lists.delayed.erase(keep, lists.delayed.end());
        }
        for (auto& action : due) GameUtil::TryCatchAction(action);

        // An idle host must step again when the first delay is due.
        std::lock_guard lock(lists.delayedMutex);
        for (const DelayedItem& item : lists.delayed)
            if (std::isnan(item.due)) GetEngine().KeepWorking();
            else GetEngine().KeepAnimatingAtGameTime(item.due);
    }

protected:
    void onAwake() override {
        hook_ = GetEngine().AddFrameHook(engine::FramePhase::MainThreadQueue, [this] { Run(); });
        LoomLists& lists = Lists();
        lists.gameTime.store(GetEngine().Time());
        std::lock_guard lock(lists.engineMutex);
        lists.engine = &GetEngine();
    }
    void OnDestroy() override {
        if (hook_) GetEngine().RemoveFrameHook(hook_);
        LoomLists& lists = Lists();
        std::lock_guard lock(lists.engineMutex);
        if (lists.engine == &GetEngine()) lists.engine = nullptr;
    }

private:
    engine::FrameHookId hook_ = 0;
};

// From the main thread: make sure a runner exists. From elsewhere: wake the engine for a frame.
void AfterQueuing() {
    if (OnMainThread()) {
        LoomRunner::GetSingleton();
        if (engine::Engine* engine = engine::Engine::Current()) engine->KeepWorking();
        return;
    }
    LoomLists& lists = Lists();
    std::lock_guard lock(lists.engineMutex);
    if (lists.engine) lists.engine->Wake();
}

}  // namespace

void Loom::QueueOnMainThread(std::function<void()> action) {
    if (!action) return;
    LoomLists& lists = Lists();
    {
        std::lock_guard lock(lists.pendingMutex);
        lists.pending.push_back(std::move(action));
    }
    AfterQueuing();
}

void Loom::QueueOnMainThread(std::function<void()> action, float time) {
    // Not a positive delay (0, negative, NaN): the next run.
    if (!(time > 0.0f)) {
        QueueOnMainThread(std::move(action));
        return;
    }
    if (!action) return;
    LoomLists& lists = Lists();
    DelayedItem item;
    item.delay = time;
    item.action = std::move(action);
    // The main thread reads the clock itself; another thread takes the time of the latest run, which is the
    // clock's value between frames.
    engine::Engine* engine = OnMainThread() ? engine::Engine::Current() : nullptr;
    double queuedAt = engine ? engine->Time() : lists.gameTime.load();
    item.due = std::isnan(queuedAt) ? queuedAt : queuedAt + double(time);
    {
        std::lock_guard lock(lists.delayedMutex);
        lists.delayed.push_back(std::move(item));
    }
    AfterQueuing();
}

void Loom::Initialize() {
    if (OnMainThread()) LoomRunner::GetSingleton();
}

void Loom::ResetForTests() {
    LoomLists& lists = Lists();
    {
        std::lock_guard lock(lists.pendingMutex);
        lists.pending.clear();
    }
    {
        std::lock_guard lock(lists.delayedMutex);
        lists.delayed.clear();
    }
    lists.gameTime.store(std::numeric_limits<double>::quiet_NaN());
}

std::size_t Loom::PendingCount() {
    std::lock_guard lock(Lists().pendingMutex);
    return Lists().pending.size();
}

std::size_t Loom::DelayedCount() {
    std::lock_guard lock(Lists().delayedMutex);
    return Lists().delayed.size();
}
