#pragma once
// The audio manager: the game's sounds by id and the one looping background track, through the engine's audio.
// Every effect gets a short-lived source of its own (a child object "AudioSource", gone 2 s after its clip ends),
// so overlapping effects play together. The effects switch silences effects only; the music switch sets the
// running track's volume to 0 (it never stops); an ad video pauses the track (ADS_WATCH_CHANGE). Main thread only.
//
//   corvan::AudioManager::PlayOneShot(corvan::eAudioId::audio_pause_in);
//   corvan::AudioManager::Instance()->SetMusicVolume(false);

#include "bus/Subscription.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "media/AudioId.h"
#include "util/SceneSingleton.h"

#include <any>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace corvan {

class AudioManager : public SceneSingleton<AudioManager> {
public:
    static constexpr float MAX_MUSIC_VOL = 0.8f;
    static constexpr const char* AUDIO_ROOT = "audio";
    static constexpr const char* KEY_SOUND_EFFECT = "sound_effect";  // save file, 1 = effects muted
    static constexpr const char* KEY_SOUND_MUSIC = "sound_music";    // save file, 1 = music muted

    // A request to Play by id as it was made (muted or not; the music's own start is not one).
    struct Request {
        eAudioId id;
        bool isLoop;
        bool isCheckMuted;
    };

    // Effects muted ("sound_effect" == 1).
    static bool IsMuted();
    static void SetIsMuted(bool value);
    // Music muted ("sound_music" == 1); setting it changes the running track's volume at once.
    static bool IsMusicMuted();
    static void SetIsMusicMuted(bool value);

    // One sound by id; nullptr when muted (with `isCheckMuted`) or when the clip is missing (error logged).
    engine::AudioSource* Play(eAudioId id, bool isLoop, bool isCheckMuted);
    // The same for a clip; nullptr without a clip or when muted.
    engine::AudioSource* Play(std::shared_ptr<const engine::AudioClip> clip, bool isLoop, bool isCheckMuted);
    // A one-shot of `id` in its `step`th pitch ("audio/<name>_<step>" for a step of 2 or more: the merges of a
    // chain climb); recorded and muted as Play(id, false, true). A missing variant plays the plain clip.
    engine::AudioSource* PlayStep(eAudioId id, int step);
    // Play(id, false, true) on the one audio manager (nothing without an engine).
    static void PlayOneShot(eAudioId id);
    // Play(id, true, true) on the one audio manager.
    static void PlayLoop(eAudioId id);
    // Pauses `source` and removes its object 0.1 s later; null is ignored.
    static void Stop(engine::AudioSource* source);

    // (Re)starts the looping background track, at volume 0 while music is muted.
    void PlayMusic();
    // Pauses (true) or resumes (false) the track where it stands.
    void SetMusicPause(bool isPause);
    // The track at full volume (true, unless music is muted) or silent (false).
    void SetMusicVolume(bool value);
    // "audio/" + the id's name.
    static std::string GetAudioPath(eAudioId id);

    // The background track's source, or nullptr.
    engine::AudioSource* MusicSource() const { return musicAS.Get(); }
    // What has been asked of Play by id so far, oldest first (what sounded is the engine's Played()).
    const std::vector<Request>& Requests() const { return requests_; }
    // The last volume request of SetMusicVolume (true until one came).
    bool MusicVolumeOn() const { return musicOn_; }

protected:
    void onAwake() override;
    void OnDestroy() override;

private:
    engine::AudioSource* PlayById(eAudioId id, bool isLoop, bool isCheckMuted, int step = 1);
    // A new child "AudioSource" playing `clip` (a one-shot one removes itself 2 s after the clip ends).
    engine::AudioSource* StartSource(std::shared_ptr<const engine::AudioClip> clip, bool isLoop);
    void OnAdsWatchChange(const std::any& param);

    std::map<int, std::shared_ptr<const engine::AudioClip>> dictionary;  // clips by id
    std::map<std::pair<int, int>, std::shared_ptr<const engine::AudioClip>> steps_;  // pitched clips by id and step
    engine::Handle<engine::AudioSource> musicAS;
    std::vector<engine::Handle<engine::AudioSource>> mCahces;  // kept for the record layout; unused
    std::vector<Request> requests_;
    bool musicOn_ = true;
    UI::Subscription adsWatch_;  // off the bus when the manager goes, at the latest
};

}  // namespace corvan
