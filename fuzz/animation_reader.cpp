// Fuzz target: any bytes as an animation file (res/Anim/*.json): read as a controller and as a single clip the
// way the game reads them, written back, and played for a few frames on an animator. What a reader accepted
// must be read again from what it wrote.
#include "FuzzSupport.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Engine* const engine = [] {
        fuzzsupport::QuietLog();
        return new engine::Engine();  // lives for the whole run
    }();
    const nlohmann::json in = nlohmann::json::parse(fuzzsupport::Text(data, size), nullptr, false);
    if (in.is_discarded()) return 0;

    std::string error;
    if (std::shared_ptr<const engine::AnimationClip> clip = engine::ClipFromJson(in, error, "Fuzz")) {
        std::string again;
        if (!engine::ClipFromJson(engine::ClipToJson(*clip), again, "Fuzz")) std::abort();
        float out[4] = {};
        for (const engine::AnimationTrack& track : clip->tracks)
            for (float time : {-1.0f, 0.0f, clip->length * 0.5f, clip->length, clip->length + 1.0f})
                track.Sample(time, out);
        (void)clip->EventsBetween(0.0f, clip->length + 1.0f, true);
        (void)clip->EventsBetween(0.0f, clip->length + 1.0f, false);
    }

    std::shared_ptr<const engine::AnimatorController> controller = engine::ControllerFromJson(in, "Anim/Fuzz", error);
    if (!controller) return 0;
    std::string again;
    if (!engine::ControllerFromJson(engine::ControllerToJson(*controller), "Anim/Fuzz", again)) std::abort();

    engine::Node* node = engine->CreateNode("Animated");
    engine->CreateNode("Child", node);
    auto* animator = node->AddComponent<engine::Animator>();
    animator->SetController(controller);
    for (const engine::AnimatorParameter& parameter : controller->parameters) {
        animator->SetTrigger(parameter.name);
        animator->SetBool(parameter.name, true);
    }
    for (int frame = 0; frame < 4; ++frame) engine->Step(0.25f);
    if (!controller->layers.empty() && !controller->layers.front().states.empty())
        animator->Play(controller->layers.front().states.back().name, 0, 0.5f);
    engine->Step(0.25f);
    engine->Destroy(node);
    engine->Step(0.0f);
    return 0;
}
