#pragma once
// The audio manager as the rest of the game calls it. For now a stand-in: it logs and records every request
// ("play audio " + the sound's name) and plays nothing; the audio work replaces this implementation, not the
// call sites. Main thread only.
//
//   corvan::AudioManager::PlayOneShot(corvan::eAudioId::audio_pause_in);
//   corvan::AudioManager::Instance()->SetMusicVolume(false);

#include "media/AudioId.h"
#include "util/SceneSingleton.h"

#include <vector>

namespace corvan {

class AudioManager : public SceneSingleton<AudioManager> {
public:
    static constexpr float MAX_MUSIC_VOL = 0.8f;

    // A request as it was made.
    struct Request {
        eAudioId id;
        bool isLoop;
        bool isCheckMuted;
    };

    // One sound by id; `isCheckMuted` lets the effects switch silence it.
    void Play(eAudioId id, bool isLoop, bool isCheckMuted);
    // Play(id, false, true) on the one audio manager (nothing without an engine).
    static void PlayOneShot(eAudioId id);
    // Play(id, true, true) on the one audio manager.
    static void PlayLoop(eAudioId id);
    // The music at full volume (true, unless music is muted) or silent (false).
    void SetMusicVolume(bool value);

    // What has been asked so far, oldest first.
    const std::vector<Request>& Requests() const { return requests_; }
    // The last volume request of SetMusicVolume (true until one came).
    bool MusicVolumeOn() const { return musicOn_; }

private:
    std::vector<Request> requests_;
    bool musicOn_ = true;
};

}  // namespace corvan
