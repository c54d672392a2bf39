#include "media/ButtonAudio.h"

#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "media/AudioManager.h"

[[maybe_unused]] static const auto& kButtonAudioType =
    engine::RegisterComponent<ButtonAudio>("ButtonAudio").Field("audioId", &ButtonAudio::audioId);
[[maybe_unused]] static const auto& kButtonAudioIgnoreType =
    engine::RegisterComponent<ButtonAudioIgnore>("ButtonAudioIgnore");

void ButtonAudio::OnEnable() {
    if (!button) button = engine::HandleOf(GetComponent<engine::Button>());
    if (engine::Button* target = button.Get()) subscription_ = target->onClick.Subscribe([this] { OnClick(); });
}

void ButtonAudio::OnDisable() {
    if (engine::Button* target = button.Get(); target && subscription_) target->onClick.Unsubscribe(subscription_);
    subscription_ = 0;
}

void ButtonAudio::OnClick() {
    if (GetComponent<ButtonAudioIgnore>()) return;
    if (auto* audio = corvan::AudioManager::Instance()) audio->Play(audioId, false, true);
}
