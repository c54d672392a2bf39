/*
 * Turns JSON into clips and controllers and back, and plugs both into the resource loader and the
 * template system. The Read helpers each check one level of the JSON, fill an object the caller
 * owns and pass failure up as false with the reason in a shared error string; the first error ends
 * the whole read. ControllerFromJson reads clips before layers, and ReadLayer reads states before
 * transitions, because each step checks names against what the earlier one stored. The Decode and
 * TemplateValue functions sit on top, and turn the error text into a log entry or a template
 * warning.
 */
#include "engine/anim/AnimatorJson.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace engine {

namespace {

using nlohmann::json;

// Returning false lets a caller store the message and leave in one statement, or use the call as
// the last operand of a condition as ReadString does.
bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// Typos in animation data should not pass silently: only the listed members (and "comment") are allowed.
bool OnlyMembers(const json& in, std::initializer_list<std::string_view> allowed, const std::string& where,
                 std::string& error) {
    // The callers make sure that the value is an object first, as the check is about member names.
    for (const auto& [key, value] : in.items()) {
        if (key == "comment") continue;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            return Fail(error, where + ": unknown member '" + key + "'");
    }
    return true;
}

// Writes out only on success. The finite check matters for JSON values built by code, since JSON
// text has no way to write NaN or infinity.
bool ReadNumber(const json& in, float& out) {
    if (!in.is_number()) return false;
    const double value = in.get<double>();
    if (!std::isfinite(value)) return false;
    out = static_cast<float>(value);
    return true;
}

bool ReadString(const json& in, const char* member, std::string& out, bool required, const std::string& where,
                std::string& error) {
    // A missing optional member counts as success and leaves out as it was. Callers rely on this
    // to preset defaults, such as the type "Trigger" of a parameter or the fallback name of a
    // clip.
    if (!in.contains(member)) return !required || Fail(error, where + ": '" + member + "' is missing");
    if (!in[member].is_string()) return Fail(error, where + ": '" + member + "' must be a string");
    out = in[member].get<std::string>();
    return true;
}

// A key's value: a number for one-number properties (and a uniform scale), a list of numbers, a colour text,
// or true/false for the active flag.
bool ReadValue(const json& in, AnimatedProperty property, std::array<float, 4>& out) {
    // The property decides which forms are accepted, so the same JSON value can be valid for one
    // track and an error for another.
    const auto count = static_cast<std::size_t>(ValueCount(property));
    if (property == AnimatedProperty::Active && in.is_boolean()) {
        out[0] = in.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    if (property == AnimatedProperty::Color && in.is_string()) {
        Color color;
        if (!detail::ParseHexColor(in.get<std::string>(), color)) return false;
        out = {color.r, color.g, color.b, color.a};
        return true;
    }
    if (in.is_number()) {
        float value = 0;
        if (!ReadNumber(in, value)) return false;
        // A single number scales all three axes: 2 becomes {2, 2, 2, 0}. For any other property
        // with more than one component a lone number is an error, not a value to spread.
        if (property == AnimatedProperty::Scale)
            out = {value, value, value, 0};
        else if (count == 1)
            out[0] = value;
        else
            return false;
        return true;
    }
    if (!in.is_array()) return false;
    const std::size_t given = in.size();
    // Besides the exact count, a scale may leave out z and a colour may leave out alpha. The check
    // has to come before the loop, which writes one slot of out for each element given.
    const bool fits = given == count || (property == AnimatedProperty::Scale && given == 2) ||
                      (property == AnimatedProperty::Color && given == 3);
    if (!fits) return false;
    // The defaults go in first and the given numbers overwrite them from the front: a scale of [2,
    // 3] ends as {2, 3, 1, 1}, and a colour of [1, 0, 0] as {1, 0, 0, 1}.
    out = {0, 0, 1, 1};  // z of a flat scale, alpha of an opaque colour
    for (std::size_t i = 0; i < given; ++i)
        if (!ReadNumber(in[i], out[i])) return false;
    return true;
}

// Reads the property before the keys, because ReadValue needs it to judge each value. On failure
// the track may be half filled, and the caller drops it.
bool ReadTrack(const json& in, AnimationTrack& track, const std::string& where, std::string& error) {
    if (!in.is_object()) return Fail(error, where + ": a track is an object");
    if (!OnlyMembers(in, {"path", "property", "keys"}, where, error)) return false;
    if (!ReadString(in, "path", track.path, false, where, error)) return false;
    std::string property;
    if (!ReadString(in, "property", property, true, where, error)) return false;
    const auto parsed = PropertyFromName(property);
    if (!parsed) return Fail(error, where + ": no property '" + property + "'");
    track.property = *parsed;
    // A track that passes has at least one key. ClipFromJson depends on this when it calls
    // keys.back() to work out a clip's length.
    if (!in.contains("keys") || !in["keys"].is_array() || in["keys"].empty())
        return Fail(error, where + ": 'keys' must be a list of at least one key");
    for (std::size_t i = 0; i < in["keys"].size(); ++i) {
        const json& key = in["keys"][i];
        const std::string at = where + ": key " + std::to_string(i);
        // Both spellings of a key are reduced to two pointers into the JSON, so the checks below
        // are written once. [0.5, 1] and {"time": 0.5, "value": 1} give the same keyframe.
        const json* time = nullptr;
        const json* value = nullptr;
        if (key.is_array() && key.size() == 2) {
            time = &key[0];
            value = &key[1];
        } else if (key.is_object() && key.contains("time") && key.contains("value")) {
            time = &key["time"];
            value = &key["value"];
        } else {
            return Fail(error, at + ": a key is [time, value] or {\"time\": .., \"value\": ..}");
        }
        Keyframe frame;
        if (!ReadNumber(*time, frame.time) || frame.time < 0) return Fail(error, at + ": bad time");
        if (!ReadValue(*value, track.property, frame.value))
            return Fail(error, at + ": not a value for '" + property + "'");
        track.keys.push_back(frame);
    }
    // Keys may be listed in any order. The stable sort keeps keys of equal time in the order of
    // the file, and puts the latest time at the back, where ClipFromJson looks for it.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return true;
}

// The presence of "trigger" picks the form. A condition that names both a trigger and a bool is
// refused, since each form allows only its own members.
bool ReadCondition(const json& in, AnimatorCondition& condition, const std::string& where, std::string& error) {
    if (!in.is_object()) return Fail(error, where + ": a condition is an object");
    if (in.contains("trigger")) {
        if (!OnlyMembers(in, {"trigger"}, where, error)) return false;
        condition.mode = AnimatorCondition::Mode::Trigger;
        return ReadString(in, "trigger", condition.parameter, true, where, error);
    }
    if (!OnlyMembers(in, {"bool", "value"}, where, error)) return false;
    if (!ReadString(in, "bool", condition.parameter, true, where, error)) return false;
    // The value may be left out and then means true: {"bool": "Open"} gives If, and adding
    // "value": false gives IfNot.
    bool value = true;
    if (in.contains("value")) {
        if (!in["value"].is_boolean()) return Fail(error, where + ": 'value' must be true or false");
        value = in["value"].get<bool>();
    }
    condition.mode = value ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
    return true;
}

// The layer's states must already be complete, because both ends of the transition are looked up
// in them. A state defined later would be reported as missing.
bool ReadTransition(const json& in, const AnimatorLayer& layer, AnimatorTransition& transition,
                    const std::string& where, std::string& error) {
    if (!in.is_object()) return Fail(error, where + ": a transition is an object");
    if (!OnlyMembers(in, {"from", "to", "trigger", "conditions", "exitTime", "canTransitionToSelf"}, where, error))
        return false;
    const auto hasState = [&layer](const std::string& name) {
        return std::any_of(layer.states.begin(), layer.states.end(),
                           [&name](const AnimatorState& state) { return state.name == name; });
    };
    std::string from;
    if (!ReadString(in, "from", from, true, where, error)) return false;
    // "Any" is stored as an empty name, which is how a transition from any state is marked. The
    // word is therefore reserved here: a state that is itself called "Any" cannot be chosen as the
    // source. ControllerToJson does the reverse.
    transition.from = from == "Any" ? std::string() : from;
    if (!transition.from.empty() && !hasState(from)) return Fail(error, where + ": no state '" + from + "'");
    if (!ReadString(in, "to", transition.to, true, where, error)) return false;
    if (!hasState(transition.to)) return Fail(error, where + ": no state '" + transition.to + "'");
    // A short form for the common case. It adds an ordinary condition, whose default mode is
    // Trigger, so "trigger" and "conditions" can be used together and then all of them must hold.
    if (in.contains("trigger")) {
        AnimatorCondition condition;
        if (!ReadString(in, "trigger", condition.parameter, true, where, error)) return false;
        transition.conditions.push_back(std::move(condition));
    }
    if (in.contains("conditions")) {
        if (!in["conditions"].is_array()) return Fail(error, where + ": 'conditions' must be a list");
        for (const json& item : in["conditions"]) {
            AnimatorCondition condition;
            if (!ReadCondition(item, condition, where, error)) return false;
            transition.conditions.push_back(std::move(condition));
        }
    }
    // An exit time that is given applies in addition to the conditions. This block must follow the
    // reading of both condition forms, as the branch below asks whether any were found.
    if (in.contains("exitTime")) {
        if (!ReadNumber(in["exitTime"], transition.exitTime) || transition.exitTime < 0)
            return Fail(error, where + ": 'exitTime' must be a number from 0");
        transition.hasExitTime = true;
    } else if (transition.conditions.empty()) {
        // The exit time keeps its default of 1 here, so a transition with only "from" and "to"
        // waits for one full length of the clip. An empty "conditions" list counts as having none.
        transition.hasExitTime = true;  // nothing else to wait for: the end of the state
    }
    if (in.contains("canTransitionToSelf")) {
        if (!in["canTransitionToSelf"].is_boolean())
            return Fail(error, where + ": 'canTransitionToSelf' must be true or false");
        transition.canTransitionToSelf = in["canTransitionToSelf"].get<bool>();
    }
    return true;
}

// Reads one layer, either from its own object or, with shorthand, from the top of the controller.
// The controller's clips must be loaded by now, since states are checked against them.
bool ReadLayer(const json& in, const AnimatorController& controller, AnimatorLayer& layer, bool shorthand,
               std::string& error) {
    std::string where = "layer";
    // In the short form the JSON is the controller object itself. The caller has already checked
    // its type and members, and the layer's list of allowed members would wrongly refuse "clips"
    // and "parameters".
    if (shorthand) {
        layer.name = "Base Layer";
    } else {
        if (!in.is_object()) return Fail(error, "a layer is an object");
        if (!OnlyMembers(in, {"name", "default", "states", "transitions"}, where, error)) return false;
        if (!ReadString(in, "name", layer.name, true, where, error)) return false;
    }
    where = "layer '" + layer.name + "'";
    if (!in.contains("states") || !in["states"].is_array()) return Fail(error, where + ": 'states' must be a list");
    for (const json& item : in["states"]) {
        AnimatorState state;
        if (!item.is_object()) return Fail(error, where + ": a state is an object");
        if (!OnlyMembers(item, {"name", "clip", "speed", "loop"}, where + ": state", error)) return false;
        if (!ReadString(item, "name", state.name, true, where + ": state", error)) return false;
        const std::string at = where + ": state '" + state.name + "'";
        if (!ReadString(item, "clip", state.clip, false, at, error)) return false;
        // Only a clip that is named explicitly has to exist. A state without one falls back to the
        // clip of its own name in ClipOf, and may turn out to play nothing.
        if (!state.clip.empty() && !controller.FindClip(state.clip))
            return Fail(error, at + ": no clip '" + state.clip + "'");
        if (item.contains("speed") && !ReadNumber(item["speed"], state.speed))
            return Fail(error, at + ": 'speed' must be a number");
        if (item.contains("loop")) {
            if (!item["loop"].is_boolean()) return Fail(error, at + ": 'loop' must be true or false");
            state.loop = item["loop"].get<bool>();
        }
        // States are found by name and StateIndex returns the first match, so a second one of the
        // same name could never be reached.
        if (std::any_of(layer.states.begin(), layer.states.end(),
                        [&state](const AnimatorState& other) { return other.name == state.name; }))
            return Fail(error, at + ": a second state of that name");
        layer.states.push_back(std::move(state));
    }
    // Checked after the states are read, so that the name can be looked up. Leaving it out is
    // valid and means the first state.
    if (!ReadString(in, "default", layer.defaultState, false, where, error)) return false;
    if (!layer.defaultState.empty() &&
        std::none_of(layer.states.begin(), layer.states.end(),
                     [&layer](const AnimatorState& state) { return state.name == layer.defaultState; }))
        return Fail(error, where + ": no default state '" + layer.defaultState + "'");
    if (in.contains("transitions")) {
        if (!in["transitions"].is_array()) return Fail(error, where + ": 'transitions' must be a list");
        // The order of the list is kept because it carries meaning: transitions are checked in
        // order. The index goes into the error text, as a transition has no name.
        for (std::size_t i = 0; i < in["transitions"].size(); ++i) {
            AnimatorTransition transition;
            if (!ReadTransition(in["transitions"][i], layer, transition, where + ": transition " + std::to_string(i),
                                error))
                return false;
            layer.transitions.push_back(std::move(transition));
        }
    }
    return true;
}

json ValueToJson(AnimatedProperty property, const std::array<float, 4>& value) {
    const int count = ValueCount(property);
    if (property == AnimatedProperty::Active) return value[0] >= 0.5f;
    if (count == 1) return value[0];
    json out = json::array();
    for (int i = 0; i < count; ++i) out.push_back(value[static_cast<std::size_t>(i)]);
    return out;
}

// The last part of a resource path: the name a clip file gives a clip without one.
std::string_view LastPart(std::string_view path) {
    // "ui/Open" gives "Open", and a path without a slash is returned whole. A path that ends in a
    // slash gives an empty name, and ClipFromJson then insists on a "name" member. The result is a
    // view into the caller's path.
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Builds the clip in a fresh object and returns it only when everything was valid, so a failure
// never exposes a partial clip.
std::shared_ptr<const AnimationClip> ClipFromJson(const nlohmann::json& in, std::string& error,
                                                  std::string_view fallbackName) {
    if (!in.is_object()) {
        Fail(error, "a clip is an object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::string(fallbackName);
    std::string where = "clip";
    if (!OnlyMembers(in, {"name", "length", "tracks", "events"}, where, error)) return nullptr;
    // The fallback was stored just above, so a clip without "name" keeps it. The member is
    // required only when there is no fallback, as for clips written inline in a controller.
    if (!ReadString(in, "name", clip->name, fallbackName.empty(), where, error)) return nullptr;
    where = "clip '" + clip->name + "'";
    if (in.contains("tracks")) {
        if (!in["tracks"].is_array()) {
            Fail(error, where + ": 'tracks' must be a list");
            return nullptr;
        }
        for (std::size_t i = 0; i < in["tracks"].size(); ++i) {
            AnimationTrack track;
            if (!ReadTrack(in["tracks"][i], track, where + ": track " + std::to_string(i), error)) return nullptr;
            clip->tracks.push_back(std::move(track));
        }
    }
    if (in.contains("length")) {
        if (!ReadNumber(in["length"], clip->length) || clip->length < 0) {
            Fail(error, where + ": 'length' must be a number from 0");
            return nullptr;
        }
    } else {
        // Without a "length" the clip lasts until its latest key: tracks that end at 0.5 and 1.2
        // give 1.2. Taking back() works because ReadTrack sorted the keys and refused empty lists.
        // Events do not lengthen the clip.
        for (const AnimationTrack& track : clip->tracks) clip->length = std::max(clip->length, track.keys.back().time);
    }
    if (in.contains("events")) {
        if (!in["events"].is_array()) {
            Fail(error, where + ": 'events' must be a list");
            return nullptr;
        }
        for (std::size_t i = 0; i < in["events"].size(); ++i) {
            const json& item = in["events"][i];
            const std::string at = where + ": event " + std::to_string(i);
            AnimationEvent event;
            if (!item.is_object() || !OnlyMembers(item, {"time", "function"}, at, error)) {
                // OnlyMembers has already filled in a more exact message when it was the one to
                // fail. Only an item that is not an object gets here without one, which assumes
                // that the caller passed in an empty error.
                if (error.empty()) Fail(error, at + " is an object with 'time' and 'function'");
                return nullptr;
            }
            if (!item.contains("time") || !ReadNumber(item["time"], event.time) || event.time < 0) {
                Fail(error, at + ": 'time' must be a number from 0");
                return nullptr;
            }
            if (!ReadString(item, "function", event.function, true, at, error)) return nullptr;
            clip->events.push_back(std::move(event));
        }
        // Events of equal time stay in the order of the file, and the list ends up in the time
        // order in which the animator sends them.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

// The reading order is fixed: clips have to be in the controller before any layer is read, because
// ReadLayer looks up the clips that states name. The source is stored as given; an empty one marks
// a controller that was not loaded from a path.
std::shared_ptr<const AnimatorController> ControllerFromJson(const nlohmann::json& in, std::string source,
                                                             std::string& error) {
    if (!in.is_object()) {
        Fail(error, "an animator controller is an object");
        return nullptr;
    }
    const bool shorthand = !in.contains("layers");  // one layer, "Base Layer", written at the top
    if (shorthand) {
        if (!OnlyMembers(in, {"parameters", "clips", "default", "states", "transitions"}, "controller", error))
            return nullptr;
    } else if (!OnlyMembers(in, {"parameters", "clips", "layers"}, "controller", error)) {
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    controller->source = std::move(source);
    if (in.contains("parameters")) {
        if (!in["parameters"].is_array()) {
            Fail(error, "'parameters' must be a list");
            return nullptr;
        }
        for (const json& item : in["parameters"]) {
            AnimatorParameter parameter;
            if (!item.is_object()) {
                Fail(error, "a parameter is an object");
                return nullptr;
            }
            if (!OnlyMembers(item, {"name", "type", "default"}, "parameter", error) ||
                !ReadString(item, "name", parameter.name, true, "parameter", error))
                return nullptr;
            // Preset because the type is optional: a parameter with only a name is a trigger.
            std::string type = "Trigger";
            if (!ReadString(item, "type", type, false, "parameter '" + parameter.name + "'", error)) return nullptr;
            if (type == "Bool")
                parameter.type = AnimatorParameterType::Bool;
            else if (type != "Trigger") {
                Fail(error, "parameter '" + parameter.name + "': the type is Trigger or Bool");
                return nullptr;
            }
            // Accepted for triggers as well, although only bools use it. ControllerToJson leaves
            // it out again for a trigger.
            if (item.contains("default")) {
                if (!item["default"].is_boolean()) {
                    Fail(error, "parameter '" + parameter.name + "': 'default' must be true or false");
                    return nullptr;
                }
                parameter.defaultValue = item["default"].get<bool>();
            }
            controller->parameters.push_back(std::move(parameter));
        }
    }
    if (in.contains("clips")) {
        if (!in["clips"].is_array()) {
            Fail(error, "'clips' must be a list");
            return nullptr;
        }
        for (const json& item : in["clips"]) {
            std::shared_ptr<const AnimationClip> clip;
            // A string is a resource path and goes through the resource loader; anything else must
            // be a complete clip object. No fallback name is passed for the latter, so an inline
            // clip needs its own "name".
            if (item.is_string()) {
                clip = Resources::Load<AnimationClip>(item.get<std::string>());
                if (!clip) {
                    Fail(error, "no animation clip at '" + item.get<std::string>() + "'");
                    return nullptr;
                }
            } else {
                clip = ClipFromJson(item, error);
                if (!clip) return nullptr;
            }
            // Compared before the clip is added, or it would find itself. States refer to clips by
            // name, so the names must be unique, also between loaded and inline clips.
            if (controller->FindClip(clip->name)) {
                Fail(error, "a second clip named '" + clip->name + "'");
                return nullptr;
            }
            controller->clips.push_back(std::move(clip));
        }
    }
    if (shorthand) {
        AnimatorLayer layer;
        // With neither "layers" nor "states" the input counts as the short form. Testing here
        // gives a message that mentions both forms, where ReadLayer would only ask for states.
        if (!in.contains("states")) {
            Fail(error, "an animator controller needs 'layers' (or 'states' for one layer)");
            return nullptr;
        }
        if (!ReadLayer(in, *controller, layer, true, error)) return nullptr;
        controller->layers.push_back(std::move(layer));
    } else {
        if (!in["layers"].is_array()) {
            Fail(error, "'layers' must be a list");
            return nullptr;
        }
        for (const json& item : in["layers"]) {
            AnimatorLayer layer;
            if (!ReadLayer(item, *controller, layer, false, error)) return nullptr;
            // As with clips, the test comes before the layer is added. In this form an empty
            // "layers" list is accepted and gives a controller without layers.
            if (controller->LayerIndex(layer.name) >= 0) {
                Fail(error, "a second layer named '" + layer.name + "'");
                return nullptr;
            }
            controller->layers.push_back(std::move(layer));
        }
    }
    return controller;
}

// Writes what ClipFromJson reads. The length is always included, so a clip that is longer or
// shorter than its keys keeps its length when read back.
nlohmann::json ClipToJson(const AnimationClip& clip) {
    json tracks = json::array();
    for (const AnimationTrack& track : clip.tracks) {
        json keys = json::array();
        for (const Keyframe& key : track.keys)
            keys.push_back(json::array({key.time, ValueToJson(track.property, key.value)}));
        tracks.push_back(
            {{"path", track.path}, {"property", std::string(PropertyName(track.property))}, {"keys", keys}});
    }
    json out = {{"name", clip.name}, {"length", clip.length}, {"tracks", tracks}};
    if (!clip.events.empty()) {
        json events = json::array();
        for (const AnimationEvent& event : clip.events) events.push_back({{"time", event.time}, {"function", event.function}});
        out["events"] = std::move(events);
    }
    return out;
}

// Always writes the long form with "layers", even for a controller read from the short one. Clips
// are written out in full, including those that came from a resource path, and the source is not
// part of the result.
nlohmann::json ControllerToJson(const AnimatorController& controller) {
    json parameters = json::array();
    for (const AnimatorParameter& parameter : controller.parameters) {
        json item = {{"name", parameter.name},
                     {"type", parameter.type == AnimatorParameterType::Bool ? "Bool" : "Trigger"}};
        if (parameter.type == AnimatorParameterType::Bool) item["default"] = parameter.defaultValue;
        parameters.push_back(std::move(item));
    }
    json clips = json::array();
    for (const auto& clip : controller.clips)
        if (clip) clips.push_back(ClipToJson(*clip));
    json layers = json::array();
    for (const AnimatorLayer& layer : controller.layers) {
        json states = json::array();
        for (const AnimatorState& state : layer.states) {
            json item = {{"name", state.name}, {"speed", state.speed}, {"loop", state.loop}};
            if (!state.clip.empty()) item["clip"] = state.clip;
            states.push_back(std::move(item));
        }
        json transitions = json::array();
        for (const AnimatorTransition& transition : layer.transitions) {
            json conditions = json::array();
            for (const AnimatorCondition& condition : transition.conditions) {
                // A trigger given in the short form on the transition was stored as a normal
                // condition, so it comes out here in the "conditions" list.
                if (condition.mode == AnimatorCondition::Mode::Trigger)
                    conditions.push_back({{"trigger", condition.parameter}});
                else
                    conditions.push_back(
                        {{"bool", condition.parameter}, {"value", condition.mode == AnimatorCondition::Mode::If}});
            }
            // An empty source name has to be written as "Any" to state the meaning openly;
            // ReadTransition turns it back into the empty name.
            json item = {{"from", transition.from.empty() ? "Any" : transition.from},
                         {"to", transition.to},
                         {"conditions", conditions},
                         {"canTransitionToSelf", transition.canTransitionToSelf}};
            // Written only when it is in use, because the reader takes the mere presence of
            // "exitTime" as a request to wait for it.
            if (transition.hasExitTime) item["exitTime"] = transition.exitTime;
            transitions.push_back(std::move(item));
        }
        json item = {{"name", layer.name}, {"states", states}, {"transitions", transitions}};
        if (!layer.defaultState.empty()) item["default"] = layer.defaultState;
        layers.push_back(std::move(item));
    }
    return {{"parameters", parameters}, {"clips", clips}, {"layers", layers}};
}

// ---- Resources and templates -------------------------------------------------------------------------------------

std::shared_ptr<const AnimationClip> ResourceKind<AnimationClip>::Decode(std::shared_ptr<const Bytes> bytes,
                                                                         const std::string& path) {
    // The last argument turns exceptions off, so malformed text gives a discarded value to test
    // for instead of a throw.
    const json in = json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (in.is_discarded()) {
        Log::Error("animation clip '" + path + "' is not JSON");
        return nullptr;
    }
    std::string error;
    // The file's path supplies the fallback name, so a clip file needs no "name": one loaded as
    // "ui/Open" is called "Open".
    auto clip = ClipFromJson(in, error, LastPart(path));
    if (!clip) Log::Error("animation clip '" + path + "': " + error);
    return clip;
}

std::shared_ptr<const AnimatorController> ResourceKind<AnimatorController>::Decode(std::shared_ptr<const Bytes> bytes,
                                                                                   const std::string& path) {
    const json in = json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (in.is_discarded()) {
        Log::Error("animator controller '" + path + "' is not JSON");
        return nullptr;
    }
    std::string error;
    // The path is recorded as the controller's source, which later lets TemplateValue::Write save
    // a reference instead of the whole controller.
    auto controller = ControllerFromJson(in, path, error);
    if (!controller) Log::Error("animator controller '" + path + "': " + error);
    return controller;
}

// Takes null for no controller, a string for a resource path, or an inline controller object. When
// it returns false, out keeps its previous value, since it is assigned only after a successful
// load.
bool TemplateValue<std::shared_ptr<const AnimatorController>>::Read(const nlohmann::json& in,
                                                                    std::shared_ptr<const AnimatorController>& out,
                                                                    TemplateReader& reader) {
    if (in.is_null()) {
        out.reset();
        return true;
    }
    if (in.is_string()) {
        auto controller = Resources::Load<AnimatorController>(in.get<std::string>());
        if (!controller) {
            reader.Warn("no animator controller at '" + in.get<std::string>() + "'");
            return false;
        }
        out = std::move(controller);
        return true;
    }
    std::string error;
    // The source stays empty for an inline controller, and that is what makes Write put it out in
    // full again.
    auto controller = ControllerFromJson(in, {}, error);
    if (!controller) {
        reader.Warn("animator controller: " + error);
        return false;
    }
    out = std::move(controller);
    return true;
}

// Mirrors the three forms that Read accepts. A controller with a source is saved as that path
// alone, so its contents are not written here.
nlohmann::json TemplateValue<std::shared_ptr<const AnimatorController>>::Write(
    const std::shared_ptr<const AnimatorController>& value, TemplateWriter&) {
    if (!value) return nullptr;
    if (!value->source.empty()) return value->source;
    return ControllerToJson(*value);
}

}  // namespace engine
