#pragma once
// The click sound of a button: the UI manager puts a ButtonAudio on every button of a view, except those that
// carry the ButtonAudioIgnore marker, which never sound.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "media/AudioId.h"

namespace engine {
class Button;
}

class ButtonAudio : public engine::Component {
public:
    corvan::eAudioId audioId = corvan::eAudioId::audio_btn;
    engine::Handle<engine::Button> button;  // the button on the same object

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnClick();
    engine::Event<>::Id subscription_ = 0;
};

// Marks a button that must never sound.
class ButtonAudioIgnore : public engine::Component {};
