#pragma once
// The Animator: runs an AnimatorController on its node, writing clip values into the node and the nodes below
// it. Every active and enabled animator is advanced once a frame in the engine's Tweens phase (after the tweens),
// on game time (time scale 0 holds it) or, with AnimatorUpdateMode::UnscaledTime, on real time.
//
//   animator->Play("OnEnter");   // from its start, on the first layer that has the state
//   animator->Update(0);         // apply that first frame now
//   animator->SetTrigger("Land");
//   float length = animator->Controller()->ClipLength("OnExit");
//
// Each layer starts in its default state. In a frame, transitions whose conditions hold are taken first (a
// trigger stays set until a transition uses it or ResetTrigger clears it), then time moves, then exit-time
// transitions are taken (the time past the exit carries into the next state), then the clips are applied.
// Only the tracks of the current states are written; properties no current clip names keep their values.
// Transitions are instant (no blending). Clip events due in the frame's time step (from ≤ time < to, once per loop
// of a looping state) are sent after the clips are applied, to the components of this node that are
// AnimationEventReceivers, in time order. In the template registry as "Animator" (engine/anim/README.md).

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace detail {
class AnimatorSystem;
}

enum class AnimatorUpdateMode : int { Normal = 0, UnscaledTime = 1 };

// Where a layer is.
struct AnimatorStateInfo {
    std::string name;          // empty when the layer has no state
    float normalizedTime = 0;  // time / clip length: past 1 once a non-looping state has ended; 1 for an empty clip
    float length = 0;          // the clip's length in seconds (0 without a clip)
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view stateName) const { return name == stateName; }
};

class Animator : public Component {
public:
    Animator() = default;

    // ---- Controller ----
    const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }
    // Takes a controller: every layer goes back to its default state and every parameter to its default.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    // The controller's clips (empty without a controller).
    const std::vector<std::shared_ptr<const AnimationClip>>& Clips() const;
    // The length of the controller's clip of this name; 0 when there is none.
    float GetClipLength(std::string_view clipName) const;

    AnimatorUpdateMode UpdateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }
    // A factor on every state's speed (1 by default; 0 holds the animator).
    float Speed() const { return speed_; }
    void SetSpeed(float speed);

    // ---- Layers and states ----
    int LayerCount() const;
    // The index of the layer of this name ("Base Layer"), or -1.
    int GetLayerIndex(std::string_view layerName) const;
    // True when the layer has a state of this name (false for a layer out of range or without a controller).
    bool HasState(int layer, std::string_view stateName) const;
    // Goes to a state at `normalizedTime` of its clip (0: from its start), on `layer` or, with -1, on the first
    // layer that has it. The new state is applied by the next update (Update(0) applies it at once). A missing
    // state is a warning and changes nothing.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    // ---- Parameters (a name the controller does not declare is a warning) ----
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // ---- Evaluation ----
    // Advances by `deltaTime` seconds now (times Speed()) and applies the current states; 0 just applies them.
    void Update(float deltaTime);
    // Finds the nodes and components the tracks name again (after the tree below changed).
    void Rebind();

protected:
    using Component::Update;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::AnimatorSystem;

    // What a track writes into: its node and, for alpha, colour and fill, the component that holds them.
    enum class Sink : int { None = 0, CanvasGroup = 1, Graphic = 2, Image = 3 };
    struct Binding {
        bool resolved = false;
        Handle<Node> node;
        Handle<Component> component;
        Sink sink = Sink::None;
    };
    struct LayerState {
        int state = -1;                 // index into the layer's states; -1 before the default state is entered
        float time = 0.0f;              // seconds into the state's clip (scaled by speed)
        std::vector<Binding> bindings;  // one per track of the state's clip
    };

    // One frame's advance; true while something still moves (so the host keeps stepping).
    bool Advance(float deltaTime);
    void Enter(std::size_t layer, int state, float time);
    bool TakeTransition(std::size_t layer);
    void Apply(std::size_t layer);
    void Bind(Binding& binding, const AnimationTrack& track);
    bool Moving(std::size_t layer) const;
    void CollectEvents(std::size_t layer, float from, float to, std::vector<std::string>& into) const;
    void SendEvents(const std::vector<std::string>& functions);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void UseTriggers(const AnimatorTransition& transition);
    int FindParameter(std::string_view name) const;
    int Parameter(std::string_view name, const char* what) const;

    struct ParameterValue {
        std::string name;
        AnimatorParameterType type;
        bool value;
    };

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<LayerState> layers_;
    std::vector<ParameterValue> parameters_;  // the controller's, then any other that a condition names
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    float speed_ = 1.0f;
};

// Registers "Animator" with the component registry (idempotent; done when this library is linked in).
void RegisterAnimatorComponent();

}  // namespace engine
