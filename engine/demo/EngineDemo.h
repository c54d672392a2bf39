#pragma once
// The engine's showcase scene ("Scene/EngineDemo", opened by the program's `--demo`): this component wires the
// scene's widgets to what they show and plays its intro. Everything it points at is named in the template.
//
// The intro: five bricks drop into their row one after another (tweens "Combo1" … "Combo5", OutBack), the
// progress bar fills ("DemoProgress"), then the banner sequence ("DemoBanner": scale in with OutBack, hold,
// out with InBack) pops with a particle burst. The button replays it and counts clicks, the toggle spins the
// medal (an animator bool), the input field greets whoever types a name. Once the intro is over nothing moves,
// so the window sleeps.

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/ParticleSystem.h"
#include "engine/template/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <string>
#include <vector>

namespace engine::demo {

class EngineDemo : public Component {
public:
    EngineDemo() = default;

    // ---- Set by the template ----
    std::vector<Handle<Node>> bricks;   // the row that drops in (up to five: ids "Combo1" …)
    float brickDrop = 260.0f;           // how far above their place the bricks start
    Handle<Node> banner;                // scaled in and out by the banner sequence
    Handle<CanvasGroup> bannerGroup;    // its fade
    Handle<ParticleSystem> burst;       // fired when the banner pops
    Handle<Image> progressFill;         // a horizontally filled image
    Handle<Text> progressText;          // "72%"
    float progressTarget = 0.72f;
    Handle<CanvasGroup> listGroup;      // the list card, faded in
    Handle<Button> playButton;          // replays the intro
    Handle<Text> counterText;           // "已点击 N 次"
    Handle<AudioSource> clickSound;     // played on every click
    Handle<Toggle> spinToggle;          // the medal's "spin" bool
    Handle<Text> spinText;              // "旋转：开" / "旋转：关"
    Handle<Animator> medal;             // states Appear → Idle, Spin while "spin", Wiggle on its trigger
    Handle<InputField> nameField;
    Handle<Text> greeting;              // "你好，<name>！"
    Prefab rowPrefab;                   // one list row: children "Icon" (Image), "Title" and "Score" (Text)
    Handle<Node> listContent;           // the scroll view's content (vertical layout + content size fitter)
    int rowCount = 12;

    // Starts the intro again from the beginning (what the button does).
    void PlayIntro();
    int Clicks() const { return clicks_; }

protected:
    void Start() override;

private:
    void FillList();
    void ShowClicks();
    void ShowSpin(bool on);
    void Greet(const std::string& name);

    std::vector<Vector2> brickRest_;  // where each brick lands, read once
    int clicks_ = 0;
};

// Registers "EngineDemo" for templates (the demo scene is its only user, so nothing else links it in).
void RegisterDemoComponents();

}  // namespace engine::demo
