#pragma once
// The engine's demo scene ("Scene/Demo"): one screen that shows every UI and effect facility at once. This
// component wires it: the button bursts particles and pops the animated badge, the toggle fades a panel in and
// out, the input field echoes into the status line, and a tween sequence with ids and back easing slides the
// banner in and pulses it a few times. After the opening nothing moves until the player touches something.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string>

namespace engine {

class Animator;
class Button;
class CanvasGroup;
class InputField;
class Node;
class ParticleSystem;
class Text;
class Toggle;

class DemoDirector : public Component {
public:
    DemoDirector() = default;

    Handle<Button> button;
    Handle<Toggle> toggle;
    Handle<InputField> input;
    Handle<CanvasGroup> fadeGroup;
    Handle<ParticleSystem> burst;
    Handle<Animator> badge;
    Handle<Text> status;
    Handle<Text> counter;
    Handle<Node> banner;

    // Ids of the demo's tweens (so they can be killed by id).
    static constexpr const char* kBannerTweenId = "DemoBanner";
    static constexpr const char* kPulseTweenId = "DemoPulse";
    static constexpr const char* kFadeTweenId = "DemoFade";

    int Clicks() const { return clicks_; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnClick();
    void OnToggle(bool on);
    void OnTyped(const std::string& text);
    void ShowStatus(const std::string& text);

    int clicks_ = 0;
};

// Registers "DemoDirector" with the template registry (done at start-up too; idempotent).
void RegisterDemoComponents();

}  // namespace engine
