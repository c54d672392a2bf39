/*
 * Plays a component's clip and one-shots as voices of the engine's AudioSystem, holding nothing
 * but their ids. Play keeps one main voice and replaces it; PlayOneShot adds to a list, each entry
 * with its own volume scale. The other calls pass on to both, and ids of voices that have ended
 * may linger, since the system ignores ids it no longer holds. Enabling may start the clip, while
 * disabling or destroying stops everything.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/template/ComponentRegistry.h"

#include <algorithm>

namespace engine {

void RegisterAudioComponents() {
    RegisterComponent<AudioSource>("AudioSource")
        .Property("clip", &AudioSource::Clip, &AudioSource::SetClip)
        .Property("volume", &AudioSource::Volume, &AudioSource::SetVolume)
        .Property("loop", &AudioSource::Loop, &AudioSource::SetLoop)
        .Property("mute", &AudioSource::Mute, &AudioSource::SetMute)
        .Property("playOnAwake", &AudioSource::PlayOnAwake, &AudioSource::SetPlayOnAwake);
}

namespace {
// The initializer runs during static initialization; the comma expression only gives the call a
// value to store.
[[maybe_unused]] const bool kRegisteredAtStart = (RegisterAudioComponents(), true);
}  // namespace

AudioSystem* AudioSource::System() const { return &AudioSystem::Of(GetEngine()); }

void AudioSource::SetVolume(float volume) {
    // Stored even when nothing plays, so that the next Play() starts at this volume.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!HasVoices()) return;
    AudioSystem* system = System();
    system->SetVolume(main_, EffectiveVolume(1.0f));
    for (const Voice& voice : oneShots_) system->SetVolume(voice.id, EffectiveVolume(voice.scale));
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    // Setting the same volume again pushes the new effective volume, 0 or the stored one, to every
    // voice.
    SetVolume(volume_);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("'" + GetNode().Path() + "': an AudioSource that is disabled or inactive cannot play");
        return;
    }
    AudioSystem* system = System();
    // Stopped even when no clip is set, so Play() without a clip silences the previous one.
    system->Stop(main_);
    main_ = clip_ ? system->Play(clip_, loop_, EffectiveVolume(1.0f)) : 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("'" + GetNode().Path() + "': an AudioSource that is disabled or inactive cannot play");
        return;
    }
    AudioSystem* system = System();
    // Drops finished one-shots so the list does not grow with each sound. Paused ones do not count
    // as playing but must stay, or UnPause() could not reach them.
    std::erase_if(oneShots_, [system](const Voice& voice) {
        return !system->IsPlaying(voice.id) && !system->IsPaused(voice.id);
    });
    // Has no upper limit: at volume 0.5 a scale of 3 gives 1.5, which the system clamps to 1; at
    // volume 0.2 it gives 0.6.
    const float scale = std::max(volumeScale, 0.0f);
    // Id 0 means that no voice was started, so nothing is recorded.
    if (VoiceId id = system->Play(std::move(clip), false, EffectiveVolume(scale))) oneShots_.push_back({id, scale});
}

void AudioSource::Pause() {
    if (!HasVoices()) return;
    AudioSystem* system = System();
    system->Pause(main_);
    for (const Voice& voice : oneShots_) system->Pause(voice.id);
}

void AudioSource::UnPause() {
    if (!HasVoices()) return;
    AudioSystem* system = System();
    system->Resume(main_);
    for (const Voice& voice : oneShots_) system->Resume(voice.id);
}

void AudioSource::Stop() {
    if (!HasVoices()) return;
    AudioSystem* system = System();
    system->Stop(main_);
    for (const Voice& voice : oneShots_) system->Stop(voice.id);
    // With the ids gone HasVoices() is false, and a second Stop() returns before it touches the
    // audio system.
    Forget();
}

void AudioSource::Forget() {
    main_ = 0;
    oneShots_.clear();
}

bool AudioSource::IsPlaying() const {
    // Ids outlast their sounds, so having voices is not enough: each one is asked below.
    if (!HasVoices()) return false;
    const AudioSystem* system = System();
    if (system->IsPlaying(main_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [system](const Voice& voice) { return system->IsPlaying(voice.id); });
}

bool AudioSource::IsPaused() const {
    if (!HasVoices()) return false;
    const AudioSystem* system = System();
    if (system->IsPaused(main_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [system](const Voice& voice) { return system->IsPaused(voice.id); });
}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Does nothing if OnDisable() has already stopped the voices.
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
