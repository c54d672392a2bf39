/*
 * Runs one demo screen: Start hooks handlers to the widgets and launches the opening tweens, and
 * the handlers then drive particles, animation, fades and text. Tweens are reached by id, which
 * lets OnToggle replace a running fade and OnDestroy stop what is left. The scene references are
 * optional: each handle is checked before use, so a missing widget only loses its own effect.
 */
#include "engine/demo/DemoDirector.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponents.h"

namespace engine {
namespace {

// Registers during static initialisation. The flag inside RegisterDemoComponents makes the later
// call from LoadDemoScene return at once.
[[maybe_unused]] const bool kRegisteredAtStart = (RegisterDemoComponents(), true);

}  // namespace

void RegisterDemoComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterUiComponents();
    RegisterComponent<DemoDirector>("DemoDirector")
        .Field("button", &DemoDirector::button)
        .Field("toggle", &DemoDirector::toggle)
        .Field("input", &DemoDirector::input)
        .Field("fadeGroup", &DemoDirector::fadeGroup)
        .Field("burst", &DemoDirector::burst)
        .Field("badge", &DemoDirector::badge)
        .Field("status", &DemoDirector::status)
        .Field("counter", &DemoDirector::counter)
        .Field("banner", &DemoDirector::banner);
}

void DemoDirector::Start() {
    // The callbacks here capture a handle instead of this, so one that fires after the director is
    // gone finds null and does nothing.
    if (Button* b = button.Get()) b->onClick.Subscribe([self = HandleOf(this)] {
        if (DemoDirector* director = self.Get()) director->OnClick();
    });
    if (Toggle* t = toggle.Get()) t->onValueChanged.Subscribe([self = HandleOf(this)](bool on) {
        if (DemoDirector* director = self.Get()) director->OnToggle(on);
    });
    if (InputField* field = input.Get()) field->onValueChanged.Subscribe([self = HandleOf(this)](const std::string& text) {
        if (DemoDirector* director = self.Get()) director->OnTyped(text);
    });

    // The banner drops in from above with an overshoot, then breathes for as long as the demo runs.
    if (Node* node = banner.Get()) {
        // The resting place is read before the banner is moved, so the layout in the scene decides
        // where the drop ends.
        const Vector2 rest = node->Transform().anchoredPosition;
        node->Transform().anchoredPosition = rest + Vector2{0, 400};
        // Drops for 0.6 s, then grows to 1.08. The pulse starts from there, and its odd loop count
        // matters: five yoyo passes go 1.0, 1.08, 1.0, 1.08, 1.0, ending at normal size.
        CreateSequence()
            .Append(DOAnchorPos(node, rest, 0.6f).SetEase(Ease::OutBack))
            .Append(DOScale(node, 1.08f, 0.5f).SetEase(Ease::InOutSine))
            .SetId(kBannerTweenId)
            .OnComplete([self = HandleOf(node)] {
                // A few breaths, then stillness: an idle demo must let the window sleep.
                if (Node* n = self.Get()) DOScale(n, 1.0f, 0.8f).SetLoops(5, LoopType::Yoyo).SetEase(Ease::InOutSine).SetId(kPulseTweenId);
            });
    }
    // The list panel fades in with the opening.
    if (CanvasGroup* group = fadeGroup.Get()) {
        group->SetAlpha(0.0f);
        // Shares its id with the fade in OnToggle, so a toggle during the opening takes over from
        // this tween.
        DOFade(group, 1.0f, 0.8f).SetDelay(0.3f).SetId(kFadeTweenId);
    }
    ShowStatus("点一下按钮，放一朵烟花");
}

void DemoDirector::OnDestroy() {
    Tweens::KillById(kBannerTweenId);
    Tweens::KillById(kPulseTweenId);
    Tweens::KillById(kFadeTweenId);
}

void DemoDirector::OnClick() {
    ++clicks_;
    if (ParticleSystem* particles = burst.Get()) particles->Play();
    if (Animator* animator = badge.Get()) animator->SetTrigger("Pop");
    if (Text* text = counter.Get()) text->SetText(std::to_string(clicks_));
    ShowStatus("烟花 × " + std::to_string(clicks_));
    Log::Info("demo: button clicked " + std::to_string(clicks_) + " times");
}

void DemoDirector::OnToggle(bool on) {
    if (CanvasGroup* group = fadeGroup.Get()) {
        // Without this, the old fade and the new one would both write the group's alpha.
        Tweens::KillById(kFadeTweenId);
        DOFade(group, on ? 1.0f : 0.15f, 0.4f).SetEase(Ease::OutQuad).SetId(kFadeTweenId);
        // Takes effect at once, while the alpha is still fading. Switched off, the panel stays
        // faintly visible at 0.15.
        group->SetInteractable(on);
    }
    ShowStatus(on ? "面板：显示" : "面板：淡出");
}

void DemoDirector::OnTyped(const std::string& text) { ShowStatus(text.empty() ? "输入框是空的" : "你输入了：" + text); }

void DemoDirector::ShowStatus(const std::string& text) {
    if (Text* line = status.Get()) line->SetText(text);
}

}  // namespace engine
