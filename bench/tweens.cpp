// The cost of a frame of running tweens and animators (engine step with rendering off), and how many heap
// allocations such a frame makes (the counter "allocs/frame", which should read 0: tweens are pooled and a
// running tween allocates nothing).
//   BM_TweenFrame/N       N nodes, each with a looping move and a looping sequence of a scale and a rotation
//   BM_AnimatorFrame/N    N animators playing a looping two-track clip
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>


namespace {

constexpr float kFrame = 1.0f / 60.0f;

void ReportAllocations(benchmark::State& state, long before) {
    const long made = static_cast<long>(bench::AllocationCount()) - before;
    state.counters["allocs/frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
}

void BM_TweenFrame(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::Engine engine;
    engine.SetRenderingEnabled(false);
    for (int i = 0; i < state.range(0); ++i) {
        engine::Node* node = engine.CreateNode("brick" + std::to_string(i));
        engine::DOAnchorPos(node, {200, 200}, 2000).SetSpeedBased().SetLoops(-1, engine::LoopType::Yoyo);
        engine::CreateSequence()
            .Append(engine::DOScale(node, 1.2f, 0.25f).SetEase(engine::Ease::OutBack))
            .Join(engine::DORotate(node, 90, 0.25f))
            .AppendCallback([] {})
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);
    const long before = static_cast<long>(bench::AllocationCount());
    for (auto _ : state) engine.Step(kFrame);
    ReportAllocations(state, before);
}
BENCHMARK(BM_TweenFrame)->Arg(25)->Arg(100)->Arg(1000);

void BM_AnimatorFrame(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::Engine engine;
    engine.SetRenderingEnabled(false);
    std::string error;
    const auto controller = engine::ControllerFromJson(nlohmann::json::parse(R"({
      "clips": [{"name": "Pulse", "length": 1, "tracks": [
        {"property": "scale", "keys": [[0, 1], [0.5, 1.1], [1, 1]]},
        {"property": "anchoredPosition.y", "keys": [[0, 0], [0.5, 10], [1, 0]]}]}],
      "states": [{"name": "Pulse", "loop": true}]})"),
                                                       "", error);
    for (int i = 0; i < state.range(0); ++i)
        engine.CreateNode("brick" + std::to_string(i))->AddComponent<engine::Animator>()->SetController(controller);
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);
    const long before = static_cast<long>(bench::AllocationCount());
    for (auto _ : state) engine.Step(kFrame);
    ReportAllocations(state, before);
}
BENCHMARK(BM_AnimatorFrame)->Arg(25)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
