#pragma once
// AudioSource: a component that plays clips through the engine's AudioSystem.
//
//   auto* source = node->AddComponent<engine::AudioSource>();
//   source->SetClip(engine::Resources::Load<engine::AudioClip>("audio/merge"));
//   source->SetLoop(true);
//   source->Play();
//
// Play() (re)starts the source's clip from its beginning; PlayOneShot() adds a sound that overlaps whatever
// plays. Pause/UnPause/Stop act on both. Volume and mute apply at once (a muted source keeps running, at
// volume 0); a loop change applies from the next Play(). Disabling the source or its node stops it.
// Registered for templates as "AudioSource" with clip (a resource path), volume, loop, mute, playOnAwake.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace engine {

class AudioSource : public Component {
public:
    AudioSource() = default;

    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // Takes effect at the next Play() (what plays now goes on).
    void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
    float Volume() const { return volume_; }
    // 0..1 (clamped).
    void SetVolume(float volume);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool Mute() const { return mute_; }
    void SetMute(bool mute);
    // Plays the clip when the source is enabled (as it wakes, and on each later enable).
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Starts the clip from its beginning, replacing what Play() started before. Warned about and ignored while
    // the source is disabled or inactive; nothing happens without a clip.
    void Play();
    // Plays `clip` once at volume × volumeScale, alongside anything already playing.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    void Stop();
    // True while the clip (or a one-shot) sounds; false while paused.
    bool IsPlaying() const;
    bool IsPaused() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Voice {
        VoiceId id = 0;
        float scale = 1.0f;
    };
    AudioSystem* System() const;
    // Without voices nothing needs the audio system (so a source never opens the device while the engine ends).
    bool HasVoices() const { return main_ != 0 || !oneShots_.empty(); }
    float EffectiveVolume(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
    void Forget();

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    VoiceId main_ = 0;
    std::vector<Voice> oneShots_;
};

// Registers "AudioSource" for templates. Runs on its own at start-up whenever AudioSource is linked in; call it
// in a program that names no audio type in code. Idempotent.
void RegisterAudioComponents();

}  // namespace engine
