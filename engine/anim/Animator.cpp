/*
 * Plays a controller's clips on a node and the nodes below it. Each layer holds a current state, a
 * running time in seconds and one binding per track of the state's clip. A step goes layer by
 * layer: it takes transitions, moves the time on, gathers events, takes transitions again and
 * writes the pose; events are sent once all layers are done. Setters only change this data and ask
 * the engine to keep animating, so their effect shows at the next step. Callbacks can replace the
 * controller during a step, so the step holds its own reference to it.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimatorJson.h"
#include "engine/anim/detail/AnimatorSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace engine {

namespace {

// Zero-length states with exit times could otherwise hand over to each other forever within one frame.
constexpr int kMaxTransitionsPerFrame = 8;

// Gives Clips() something to refer to when there is no controller.
const std::vector<std::shared_ptr<const AnimationClip>> kNoClips;

}  // namespace

// ---- Controller --------------------------------------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Progress on the old controller is dropped. Entry i of layers_ belongs to layer i of the
    // controller, and the methods below index both with the same number.
    layers_.assign(controller_ ? controller_->layers.size() : 0, LayerState{});
    parameters_.clear();
    if (controller_) {
        // Only a Bool takes its default value; a trigger starts unset whatever the controller
        // says.
        for (const AnimatorParameter& parameter : controller_->parameters)
            parameters_.push_back({parameter.name, parameter.type,
                                   parameter.type == AnimatorParameterType::Bool && parameter.defaultValue});
        for (const AnimatorLayer& layer : controller_->layers) {
            for (const AnimatorTransition& transition : layer.transitions) {
                for (const AnimatorCondition& condition : transition.conditions) {
                    // A parameter that is used in a condition but not declared is added here, so
                    // that setting it later works. The search covers those just added, so each
                    // name goes in once, with the type its first condition implies.
                    if (FindParameter(condition.parameter) >= 0) continue;
                    const auto type = condition.mode == AnimatorCondition::Mode::Trigger
                                          ? AnimatorParameterType::Trigger
                                          : AnimatorParameterType::Bool;
                    parameters_.push_back({condition.parameter, type, false});
                }
            }
        }
    }
    GetEngine().KeepAnimating();
}

const std::vector<std::shared_ptr<const AnimationClip>>& Animator::Clips() const {
    return controller_ ? controller_->clips : kNoClips;
}

float Animator::GetClipLength(std::string_view clipName) const {
    return controller_ ? controller_->ClipLength(clipName) : 0.0f;
}

// A NaN or infinite speed would spoil every layer's time for good, so it becomes 1. Zero halts the
// time and a negative speed runs it backwards.
void Animator::SetSpeed(float speed) { speed_ = std::isfinite(speed) ? speed : 1.0f; }

// ---- Layers and states -------------------------------------------------------------------------------------------

int Animator::LayerCount() const { return static_cast<int>(layers_.size()); }

int Animator::GetLayerIndex(std::string_view layerName) const {
    return controller_ ? controller_->LayerIndex(layerName) : -1;
}

bool Animator::HasState(int layer, std::string_view stateName) const {
    return controller_ && controller_->StateIndex(layer, stateName) >= 0;
}

// Enters a state directly, without looking at transitions or conditions; naming the current state
// restarts it. Nothing is posed here: the next step writes the first pose.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!controller_) {
        Log::Warning("'" + GetNode().Path() + "': Animator.Play(\"" + std::string(stateName) +
                     "\") without a controller");
        return;
    }
    int found = -1;
    // A negative layer means that the layers are searched in order and the first one with such a
    // state is used. If none has it, layer stays negative and the warning leaves the layer out.
    if (layer < 0) {
        for (int i = 0; i < LayerCount() && found < 0; ++i) {
            found = controller_->StateIndex(i, stateName);
            if (found >= 0) layer = i;
        }
    } else {
        found = controller_->StateIndex(layer, stateName);
    }
    if (found < 0) {
        Log::Warning("'" + GetNode().Path() + "': Animator has no state '" + std::string(stateName) + "'" +
                     (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
        return;
    }
    const auto index = static_cast<std::size_t>(layer);
    const AnimationClip* clip = controller_->ClipOf(controller_->layers[index].states[static_cast<std::size_t>(found)]);
    // There is no upper limit: 1.5 on a looping clip of 2 s starts at 3 s, halfway through the
    // second loop. A state without a clip starts at 0.
    const float start = std::isfinite(normalizedTime) ? std::max(normalizedTime, 0.0f) : 0.0f;
    Enter(index, found, clip ? start * clip->length : 0.0f);
    GetEngine().KeepAnimating();
}

// Works from the stored state without entering one, so it can be asked before the first step.
// Without a controller, or for a layer that is out of range or has no states, the result is a
// default info.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!controller_ || layer < 0 || layer >= LayerCount()) return info;
    const auto index = static_cast<std::size_t>(layer);
    const AnimatorLayer& definition = controller_->layers[index];
    if (definition.states.empty()) return info;
    int state = layers_[index].state;
    float time = layers_[index].time;
    if (state < 0) {  // not evaluated yet: the default state, at its start
        // StateIndex gives a negative number for an unknown default state, and the maximum turns
        // that into the first state. Advance picks its initial state by the same rule, so the two
        // agree.
        state = std::max(controller_->StateIndex(layer, definition.defaultState), 0);
        time = 0.0f;
    }
    const AnimatorState& current = definition.states[static_cast<std::size_t>(state)];
    const AnimationClip* clip = controller_->ClipOf(current);
    info.name = current.name;
    info.length = clip ? clip->length : 0.0f;
    // Not wrapped for loops: 2.5 means halfway through the third. A state with no length counts as
    // finished, as it does in TakeTransition.
    info.normalizedTime = info.length > 0.0f ? time / info.length : 1.0f;
    info.speed = current.speed;
    info.loop = current.loop;
    return info;
}

// ---- Parameters --------------------------------------------------------------------------------------------------

int Animator::FindParameter(std::string_view name) const {
    // Silent on a miss, since transitions are checked on every step and a warning there would
    // flood the log. Calls from outside go through Parameter, which does warn.
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The text in what is the public method's name, so the warning shows which call used the unknown
// name.
int Animator::Parameter(std::string_view name, const char* what) const {
    const int index = FindParameter(name);
    if (index < 0)
        Log::Warning("'" + GetNode().Path() + "': Animator." + what + ": no parameter '" + std::string(name) + "'");
    return index;
}

void Animator::SetTrigger(std::string_view name) {
    const int index = Parameter(name, "SetTrigger");
    if (index < 0) return;
    // The flag stays set over any number of steps until a transition with a Trigger condition on
    // it is taken or ResetTrigger clears it.
    parameters_[static_cast<std::size_t>(index)].value = true;
    GetEngine().KeepAnimating();
}

void Animator::ResetTrigger(std::string_view name) {
    const int index = Parameter(name, "ResetTrigger");
    if (index >= 0) parameters_[static_cast<std::size_t>(index)].value = false;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int index = Parameter(name, "SetBool");
    if (index < 0) return;
    parameters_[static_cast<std::size_t>(index)].value = value;
    GetEngine().KeepAnimating();
}

bool Animator::GetBool(std::string_view name) const {
    const int index = Parameter(name, "GetBool");
    return index >= 0 && parameters_[static_cast<std::size_t>(index)].value;
}

// All conditions must hold, and an empty list holds, which lets a transition depend on its exit
// time alone. An unknown parameter reads as false, so IfNot on it is met.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    for (const AnimatorCondition& condition : transition.conditions) {
        const int index = FindParameter(condition.parameter);
        const bool value = index >= 0 && parameters_[static_cast<std::size_t>(index)].value;
        const bool wanted = condition.mode != AnimatorCondition::Mode::IfNot;
        if (value != wanted) return false;
    }
    return true;
}

// Called only once a transition is certain to be taken. A trigger whose transition still waits for
// its exit time therefore stays set for a later step.
void Animator::UseTriggers(const AnimatorTransition& transition) {
    for (const AnimatorCondition& condition : transition.conditions) {
        if (condition.mode != AnimatorCondition::Mode::Trigger) continue;
        const int index = FindParameter(condition.parameter);
        if (index >= 0) parameters_[static_cast<std::size_t>(index)].value = false;
    }
}

// ---- Evaluation --------------------------------------------------------------------------------------------------

void Animator::Update(float deltaTime) { Advance(std::isfinite(deltaTime) ? deltaTime : 0.0f); }

// A binding is looked up once and then kept, even when nothing was found. After nodes or
// components below this one change, this makes the next pose look them all up again.
void Animator::Rebind() {
    for (LayerState& layer : layers_)
        for (Binding& binding : layer.bindings) binding.resolved = false;
}

void Animator::OnEnable() { GetEngine().Service<detail::AnimatorSystem>().Add(*this); }

void Animator::OnDisable() {
    // Looked up with a null check, since the system may be absent when a component is disabled.
    if (auto* system = GetEngine().FindService<detail::AnimatorSystem>()) system->Remove(*this);
}

// Returns true while time alone can still change some layer. A false result does not stop later
// changes, because the methods that set a state or a parameter ask the engine to keep animating
// themselves.
bool Animator::Advance(float deltaTime) {
    if (!controller_) return false;
    // Keeps the definitions used below alive if a callback replaces the controller. The loop
    // condition then ends the round, because the remaining layers belong to the new one.
    const std::shared_ptr<const AnimatorController> controller = controller_;
    bool moving = false;
    // Holds copies of the names, not pointers into the clip, so the list does not depend on the
    // clip while receivers run.
    std::vector<std::string> due;
    for (std::size_t i = 0; i < layers_.size() && controller_ == controller; ++i) {
        const AnimatorLayer& definition = controller_->layers[i];
        if (definition.states.empty()) continue;
        LayerState& layer = layers_[i];
        if (layer.state < 0) {
            const int initial = controller_->StateIndex(static_cast<int>(i), definition.defaultState);
            Enter(i, std::max(initial, 0), 0.0f);
        }
        // Taken before the time moves, so a trigger set since the last step acts at once and the
        // new state gets this step's whole delta. The second round below handles exit times that
        // the step has just reached.
        for (int n = 0; n < kMaxTransitionsPerFrame && TakeTransition(i); ++n) {
        }
        const AnimatorState& state = definition.states[static_cast<std::size_t>(layer.state)];
        const int stateBefore = layer.state;
        const float timeBefore = layer.time;
        // The two speeds multiply: a delta of 0.1 s at animator speed 2 and state speed 0.5 adds
        // 0.1 s. The sum is never wrapped here, since exit times and events count whole loops.
        layer.time += deltaTime * speed_ * state.speed;
        // Must come before the second round of transitions: CollectEvents reads the layer's
        // current state, and this span of time belongs to the state that was just playing.
        CollectEvents(i, timeBefore, layer.time, due);
        for (int n = 0; n < kMaxTransitionsPerFrame && TakeTransition(i); ++n) {
        }
        // A state entered with time carried over has passed its own first events already.
        if (layer.state != stateBefore) CollectEvents(i, 0.0f, layer.time, due);
        Apply(i);
        if (Moving(i)) moving = true;
    }
    // Sent after the last layer, so a receiver that changes the controller or destroys the node
    // cannot disturb the evaluation.
    if (!due.empty()) SendEvents(due);
    return moving;
}

// The caller has to pass times of the layer's current state. EventsBetween includes from and
// leaves out to, so an event exactly on the border of two steps fires in the second one only.
void Animator::CollectEvents(std::size_t layer, float from, float to, std::vector<std::string>& into) const {
    const LayerState& entry = layers_[layer];
    const AnimatorState& state = controller_->layers[layer].states[static_cast<std::size_t>(entry.state)];
    const AnimationClip* clip = controller_->ClipOf(state);
    if (!clip || clip->events.empty()) return;
    if (to < from) std::swap(from, to);  // a state played backwards passes the same events
    for (const AnimationEvent* event : clip->EventsBetween(from, to, state.loop)) into.push_back(event->function);
}

void Animator::SendEvents(const std::vector<std::string>& functions) {
    // After the frame's poses are applied, so a receiver sees the clip where the event stands; a receiver may
    // destroy this node or give it another controller, which ends the round.
    const Handle<Node> node = HandleOf(&GetNode());
    for (const std::string& function : functions) {
        // The conditional expression yields a copy of the list, so a receiver that adds a
        // component does not change the list being walked.
        for (Component* component : node ? node->Components() : std::vector<Component*>{}) {
            // Enabled is asked just before each call, so a receiver that disables a later one in
            // the same round silences it.
            if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(component); receiver && component->Enabled())
                receiver->OnAnimationEvent(function);
            if (!node || node->IsBeingDestroyed()) return;
        }
    }
}

// Expects a valid state index. It replaces the bindings with unresolved ones, one per track,
// because they are matched to tracks by position and those of the old clip would point to the
// wrong targets.
void Animator::Enter(std::size_t layer, int state, float time) {
    LayerState& entry = layers_[layer];
    const AnimatorState& definition = controller_->layers[layer].states[static_cast<std::size_t>(state)];
    const AnimationClip* clip = controller_->ClipOf(definition);
    entry.state = state;
    entry.time = time;
    entry.bindings.assign(clip ? clip->tracks.size() : 0, Binding{});
}

// Takes at most one transition and reports whether it did, so the caller can repeat it to pass
// through several states in a step. Within a pass the order of the controller's list is the
// priority.
bool Animator::TakeTransition(std::size_t layer) {
    const AnimatorLayer& definition = controller_->layers[layer];
    LayerState& entry = layers_[layer];
    const AnimatorState& current = definition.states[static_cast<std::size_t>(entry.state)];
    const AnimationClip* clip = controller_->ClipOf(current);
    const float length = clip ? clip->length : 0.0f;
    // With no clip or no length the state counts as complete, so an exit time of up to 1 is passed
    // at once.
    const float normalized = length > 0.0f ? entry.time / length : 1.0f;
    // Transitions from any state are looked at before those of the current state.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& transition : definition.transitions) {
            const bool fromAny = transition.from.empty();
            if (fromAny != (pass == 0)) continue;
            if (!fromAny && transition.from != current.name) continue;
            // Without this test, a condition that stays true would make an any-state transition
            // restart its own target again and again.
            if (fromAny && !transition.canTransitionToSelf && transition.to == current.name) continue;
            // Loops are counted in: an exit time of 1.5 on a looping state is reached halfway
            // through the second loop.
            if (transition.hasExitTime && normalized < transition.exitTime) continue;
            if (!ConditionsHold(transition)) continue;
            const int target = controller_->StateIndex(static_cast<int>(layer), transition.to);
            // An unknown target is passed over before any trigger is used, so a later transition
            // can still act on that trigger.
            if (target < 0) continue;
            // Time past the exit point carries over, in the next state's own speed.
            float carry = 0.0f;
            if (transition.hasExitTime && length > 0.0f && current.speed != 0.0f) {
                // With length 1, exit time 1, time 1.2 and speeds 2 and 0.5, past is 0.2; 0.2 / 2
                // × 0.5 starts the next state at 0.05. The animator's own speed is already in the
                // time and applies to both states, so it stays out.
                const float past = std::max(entry.time - transition.exitTime * length, 0.0f);
                carry = past / current.speed * definition.states[static_cast<std::size_t>(target)].speed;
            }
            UseTriggers(transition);
            Enter(layer, target, carry);
            return true;
        }
    }
    return false;
}

// Looks only at what the passing of time can change. Conditions on parameters are left out,
// because setting a parameter asks the engine to keep animating.
bool Animator::Moving(std::size_t layer) const {
    const LayerState& entry = layers_[layer];
    const AnimatorLayer& definition = controller_->layers[layer];
    const AnimatorState& current = definition.states[static_cast<std::size_t>(entry.state)];
    if (speed_ == 0.0f || current.speed == 0.0f) return false;
    const AnimationClip* clip = controller_->ClipOf(current);
    const float length = clip ? clip->length : 0.0f;
    // A looping clip never comes to rest; one that plays once does when its time reaches the
    // length. After that only an exit time beyond the end counts: with a 1 s clip and exit time
    // 1.5, the layer keeps moving until 1.5 s.
    if (length > 0.0f && (current.loop || entry.time < length)) return true;
    // An exit still to come.
    const float normalized = length > 0.0f ? entry.time / length : 1.0f;
    for (const AnimatorTransition& transition : definition.transitions)
        if (transition.from == current.name && transition.hasExitTime && normalized < transition.exitTime) return true;
    return false;
}

void Animator::Bind(Binding& binding, const AnimationTrack& track) {
    binding = Binding{};
    // Set before the search, so a path that leads nowhere is not searched for again on each step.
    // Rebind, or entering a state, allows a new try.
    binding.resolved = true;
    Node* node = track.path.empty() ? &GetNode() : GetNode().Find(track.path);
    if (!node) return;
    // Node and component are kept as handles, not pointers, because either may be destroyed while
    // the state plays on.
    binding.node = node->GetHandle();
    Component* component = nullptr;
    // The sink records which class the component was found as, and Apply relies on it or on the
    // track's property for its casts. Properties of the transform need no component and fall to
    // the default.
    switch (track.property) {
        case AnimatedProperty::Alpha:
            if (auto* group = node->GetComponent<CanvasGroup>()) {
                component = group;
                binding.sink = Sink::CanvasGroup;
            } else if (auto* graphic = node->GetComponent<Graphic>()) {
                component = graphic;
                binding.sink = Sink::Graphic;
            }
            break;
        case AnimatedProperty::Color:
            if (auto* graphic = node->GetComponent<Graphic>()) {
                component = graphic;
                binding.sink = Sink::Graphic;
            }
            break;
        case AnimatedProperty::FillAmount:
            if (auto* image = node->GetComponent<Image>()) {
                component = image;
                binding.sink = Sink::Image;
            }
            break;
        default: break;
    }
    if (component) binding.component = component->GetHandle();
}

// Writes the pose of one layer. Values are set outright, without weights, so where two layers or
// two tracks animate the same property the later one wins.
void Animator::Apply(std::size_t layer) {
    // Kept alive here: an active-flag track wakes components, which may hand this animator another controller.
    const std::shared_ptr<const AnimatorController> controller = controller_;
    LayerState& entry = layers_[layer];
    const AnimatorState& state = controller_->layers[layer].states[static_cast<std::size_t>(entry.state)];
    const AnimationClip* clip = controller_->ClipOf(state);
    if (!clip) return;
    float time = 0.0f;
    // The running time is mapped into the clip: with length 1, a looping 2.3 becomes 0.3 and -0.25
    // becomes 0.75, while a clip that plays once stops at 0 or 1. A clip without length is sampled
    // at 0.
    if (clip->length > 0.0f) {
        if (state.loop) {
            time = std::fmod(entry.time, clip->length);
            if (time < 0.0f) time += clip->length;
        } else {
            time = std::clamp(entry.time, 0.0f, clip->length);
        }
    }
    for (std::size_t k = 0; k < clip->tracks.size() && k < entry.bindings.size(); ++k) {
        const AnimationTrack& track = clip->tracks[k];
        Binding& binding = entry.bindings[k];
        // Resolved at first use, so nodes created after the state was entered but before its first
        // pose are still found.
        if (!binding.resolved) Bind(binding, track);
        Node* node = binding.node.Get();
        // A track without keys is skipped because Sample would leave v untouched and zeros would
        // be written to the node.
        if (!node || node->IsBeingDestroyed() || track.keys.empty()) continue;
        float v[4] = {0, 0, 0, 0};
        track.Sample(time, v);
        RectTransform& t = node->Transform();
        Component* component = binding.component.Get();
        switch (track.property) {
            case AnimatedProperty::AnchoredPosition: t.anchoredPosition = {v[0], v[1]}; break;
            case AnimatedProperty::AnchoredPositionX: t.anchoredPosition.x = v[0]; break;
            case AnimatedProperty::AnchoredPositionY: t.anchoredPosition.y = v[0]; break;
            case AnimatedProperty::Scale: t.localScale = {v[0], v[1], v[2]}; break;
            case AnimatedProperty::ScaleX: t.localScale.x = v[0]; break;
            case AnimatedProperty::ScaleY: t.localScale.y = v[0]; break;
            case AnimatedProperty::Rotation: t.localRotation = v[0]; break;
            case AnimatedProperty::SizeDelta: t.sizeDelta = {v[0], v[1]}; break;
            case AnimatedProperty::Alpha:
                // Empty when the node had no fitting component or it has since been destroyed; the
                // track then does nothing.
                if (!component) break;
                if (binding.sink == Sink::CanvasGroup)
                    static_cast<CanvasGroup*>(component)->SetAlpha(v[0]);
                else
                    static_cast<Graphic*>(component)->SetAlpha(v[0]);
                break;
            case AnimatedProperty::Color:
                if (component) static_cast<Graphic*>(component)->SetColor({v[0], v[1], v[2], v[3]});
                break;
            case AnimatedProperty::FillAmount:
                if (component) static_cast<Image*>(component)->SetFillAmount(v[0]);
                break;
            case AnimatedProperty::Active:
                // SetActive is called only on a real change, since it can wake components and run
                // their code. Values of 0.5 and above mean on.
                if (node->ActiveSelf() != (v[0] >= 0.5f)) {
                    node->SetActive(v[0] >= 0.5f);
                    if (controller_ != controller || layers_.size() <= layer || layers_[layer].state != entry.state)
                        return;
                }
                break;
        }
    }
}

// ---- Registration ------------------------------------------------------------------------------------------------

void RegisterAnimatorComponent() {
    // The static initialiser below calls this as well, so an explicit call from elsewhere must not
    // register the type twice.
    static bool done = false;
    if (done) return;
    done = true;
    // Values set through the registry use the same setters as code does, so a speed that is not
    // finite becomes 1 here too.
    RegisterComponent<Animator>("Animator")
        .Property("controller", &Animator::Controller, &Animator::SetController)
        .Property("updateMode", &Animator::UpdateMode, &Animator::SetUpdateMode)
        .Property("speed", &Animator::Speed, &Animator::SetSpeed);
}

namespace {
// The comma expression runs the registration while statics are initialised and gives the constant
// its value; nothing needs to read it.
[[maybe_unused]] const bool kRegistered = (RegisterAnimatorComponent(), true);
}  // namespace

}  // namespace engine
