/*
 * Plays a button's click sound while the component is enabled: OnEnable subscribes and OnDisable
 * unsubscribes, so re-enabling does not stack a second handler.
 */
#include "media/ButtonAudio.h"

#include "engine/ui/Button.h"
#include "media/AudioManager.h"

void ButtonAudio::OnEnable() {
    if (!button) button = engine::HandleOf(GetComponent<engine::Button>());
    if (engine::Button* target = button.Get()) subscription_ = target->onClick.Subscribe([this] { OnClick(); });
}

void ButtonAudio::OnDisable() {
    if (engine::Button* target = button.Get(); target && subscription_) target->onClick.Unsubscribe(subscription_);
    subscription_ = 0;
}

void ButtonAudio::OnClick() {
    // Looked up at each click, so a marker added later still silences the button.
    if (GetComponent<ButtonAudioIgnore>()) return;
    if (auto* audio = corvan::AudioManager::Instance()) audio->Play(audioId, false, true);
}
