/*
 * Holds the behaviour of small button widgets, which share no state. Two set a button's
 * interactivity together with its look; one turns a key release into a press; two subscribe to a
 * click in Start and unsubscribe in OnDestroy, with 0 as the id of no subscription.
 */
#include "media/ButtonSwitch.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <SDL_error.h>
#include <SDL_misc.h>

// Unlike ButtonSwitchSprite this does not search its own object: an unset btn leaves only onGo and
// offGo switching.
void ButtonSwitchObj::SetButtonEnable(bool enable) {
    if (engine::Button* button = btn.Get()) button->SetInteractable(enable);
    if (engine::Node* on = onGo.Get()) on->SetActive(enable);
    if (engine::Node* off = offGo.Get()) off->SetActive(!enable);
}

void ButtonSwitchSprite::SetButtonEnable(bool enable) {
    if (auto* button = GetComponent<engine::Button>()) button->SetInteractable(enable);
    if (auto* image = GetComponent<engine::Image>()) image->SetSprite(enable ? spriteOn : spriteOff);
}

void ClickEventBinding::Awake() { keyButton = engine::HandleOf(GetComponent<engine::Button>()); }

void ClickEventBinding::Update() {
    engine::Button* button = keyButton.Get();
    if (!button || !engine::Input::Of(GetEngine()).GetKeyUp(keyCode)) return;
    // The check keeps the key from pressing a button that SetButtonEnable(false) has disabled.
    if (button->IsInteractable()) button->Press();
}

bool OpenUrlButton::Open() const {
    // Only web links: a template's text must not start other programs.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        engine::Log::Warning("OpenUrlButton: not a web link: " + url);
        return false;
    }
    // SDL_OpenURL returns 0 on success, so a nonzero result is the failure.
    if (SDL_OpenURL(url.c_str()) != 0) {
        engine::Log::Warning(std::string("OpenUrlButton: cannot open the link: ") + SDL_GetError());
        return false;
    }
    return true;
}

void OpenUrlButton::Start() {
    if (auto* button = GetComponent<engine::Button>()) subscription_ = button->onClick.Subscribe([this] { Open(); });
}

void OpenUrlButton::OnDestroy() {
    if (auto* button = GetComponent<engine::Button>(); button && subscription_) button->onClick.Unsubscribe(subscription_);
}

void QuitButton::Start() {
    if (auto* button = GetComponent<engine::Button>())
        subscription_ = button->onClick.Subscribe([this] { GetEngine().BeginQuit(); });
}

void QuitButton::OnDestroy() {
    if (auto* button = GetComponent<engine::Button>(); button && subscription_) button->onClick.Unsubscribe(subscription_);
}
