#pragma once
// Animator controllers and clips as JSON (the format: engine/anim/README.md), as resources ("Anim/Brick" →
// res/Anim/Brick.json) and as the "controller" property of an Animator in templates: an object inline or a
// resource path.

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/resources/ResourceKind.h"
#include "engine/template/TemplateValue.h"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// A clip from its JSON; nullptr with `error` set when the data is not a clip. `fallbackName` names a clip
// without a "name" (a clip file takes its resource path's last part).
std::shared_ptr<const AnimationClip> ClipFromJson(const nlohmann::json& in, std::string& error,
                                                  std::string_view fallbackName = {});
// A controller from its JSON (clips inline, or named by resource path); nullptr with `error` set when it is not
// one. `source` is kept as the controller's source.
std::shared_ptr<const AnimatorController> ControllerFromJson(const nlohmann::json& in, std::string source,
                                                             std::string& error);
nlohmann::json ClipToJson(const AnimationClip& clip);
nlohmann::json ControllerToJson(const AnimatorController& controller);

template <>
struct ResourceKind<AnimationClip> {
    static constexpr std::string_view kName = "animation clip";
    static constexpr std::array<std::string_view, 1> kExtensions{".json"};
    static std::shared_ptr<const AnimationClip> Decode(std::shared_ptr<const Bytes> bytes, const std::string& path);
};

template <>
struct ResourceKind<AnimatorController> {
    static constexpr std::string_view kName = "animator controller";
    static constexpr std::array<std::string_view, 1> kExtensions{".json"};
    static std::shared_ptr<const AnimatorController> Decode(std::shared_ptr<const Bytes> bytes,
                                                            const std::string& path);
};

// The "controller" property: {...} inline, "Anim/Brick" for a resource, or null. Written back as its resource
// path when it came from one, else as the whole object.
template <>
struct TemplateValue<std::shared_ptr<const AnimatorController>> {
    static bool Read(const nlohmann::json& in, std::shared_ptr<const AnimatorController>& out, TemplateReader& reader);
    static nlohmann::json Write(const std::shared_ptr<const AnimatorController>& value, TemplateWriter& writer);
};

template <>
struct EnumNames<AnimatorUpdateMode> {
    static constexpr std::array<std::pair<std::string_view, AnimatorUpdateMode>, 2> kValues{{
        {"Normal", AnimatorUpdateMode::Normal},
        {"UnscaledTime", AnimatorUpdateMode::UnscaledTime},
    }};
};

}  // namespace engine
