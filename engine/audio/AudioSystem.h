#pragma once
// The sound of one engine, on SDL_mixer: voices (clips playing on mixer channels, for AudioSource) and one
// music track. The device opens on first use (44.1 kHz, 16-bit stereo). When it cannot be opened (no sound
// device) everything carries on silently after one warning: voices and music keep their state and end when
// their clip would have ended, on the engine's real time.
//
// A voice of a long clip (kStreamSeconds or more: the music) is streamed from the clip's file on the mixer's one
// music stream instead of being decoded whole (a minute of 44.1 kHz stereo is 10 MB); it replaces the music track
// and any other streamed voice, as there is one stream.
//
// Played() records every clip started (voices and music), for tests and diagnostics. Tests run with
// SDL_AUDIODRIVER=dummy; SDL_AUDIODRIVER=disk (with SDL_DISKAUDIOFILE) writes the real mix to a file.
// Main thread only.

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct _Mix_Music;

namespace engine {

using VoiceId = std::uint64_t;  // 0 is never a voice

class AudioSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::LateUpdate;
    // Clips at least this long (seconds) play streamed.
    static constexpr float kStreamSeconds = 10.0f;

    explicit AudioSystem(Engine& engine);
    // Stops everything and closes the device.
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The audio of `engine` (made, and the device opened, on first use).
    static AudioSystem& Of(Engine& engine);
    // The current engine's, or nullptr without an engine.
    static AudioSystem* Current();

    // True when a sound device plays the mix; false when running silently.
    bool HasDevice() const { return device_; }

    // ---- Voices ----
    // Starts `clip` (once, or looping) at `volume` (0..1). 0 when there is no clip.
    VoiceId Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume);
    // True while the voice sounds (false once it ended, was stopped, or while paused).
    bool IsPlaying(VoiceId voice) const;
    bool IsPaused(VoiceId voice) const;
    // Each is ignored for a voice that has ended.
    void Stop(VoiceId voice);
    void Pause(VoiceId voice);
    void Resume(VoiceId voice);
    void SetVolume(VoiceId voice, float volume);
    // Voices that have not ended.
    std::size_t VoiceCount() const;

    // ---- Music: one track at a time, streamed from the clip's file ----
    // Replaces the track. False (nothing plays) without a clip or when the mixer cannot read it.
    bool PlayMusic(std::shared_ptr<const AudioClip> clip, bool loop = true);
    // The same for a resource path ("audio/bgm"); false when there is no such clip.
    bool PlayMusic(std::string_view path, bool loop = true);
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    // True while the track sounds (not paused, not ended).
    bool IsMusicPlaying() const;
    bool IsMusicPaused() const { return music_.clip && music_.paused; }
    // 0..1; applies at once to the running track.
    void SetMusicVolume(float volume);
    float MusicVolume() const { return music_.volume; }
    // The track's clip, or nullptr.
    const std::shared_ptr<const AudioClip>& MusicClip() const { return music_.clip; }

    // ---- What played ----
    struct PlayRecord {
        std::string clip;       // the clip's name ("merge")
        int channel = -1;       // the mixer channel; -1 for music and when silent
        bool loop = false;
        bool music = false;
        std::uint64_t frame = 0;
    };
    const std::vector<PlayRecord>& Played() const { return played_; }
    void ClearPlayed() { played_.clear(); }

    // Called by the frame hook: forgets voices that have ended.
    void Pump();

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        int channel = -1;
        bool streamed = false;     // on the music stream, not a channel
        bool loop = false;
        bool paused = false;
        float volume = 1.0f;
        double startedAt = 0.0;    // real time the (silent) voice started, moved on by pauses
        double pausedAt = 0.0;
    };
    struct Music {
        std::shared_ptr<const AudioClip> clip;
        _Mix_Music* stream = nullptr;
        VoiceId voice = 0;  // the streamed voice the stream plays for; 0 for the music track
        std::shared_ptr<const AudioClip> source;  // whose bytes the stream reads: kept until the stream is freed
        bool loop = true;
        bool paused = false;
        float volume = 1.0f;
        double startedAt = 0.0;
        double pausedAt = 0.0;
    };

    void OpenDevice();
    void CloseDevice();
    bool Ended(const Voice& voice) const;
    int StartChannel(const AudioClip& clip, bool loop, float volume);
    // Puts `clip` on the music stream (the old stream goes); false when the mixer cannot read or play it.
    bool StartStream(const AudioClip& clip, bool loop, float volume);
    bool OwnsStream(const Voice& voice) const { return voice.streamed && music_.stream && music_.voice == voice.id; }
    void FreeMusic();

    Engine& engine_;
    bool device_ = false;
    int channelCount_ = 0;
    std::vector<VoiceId> channelOwner_;  // which voice each mixer channel plays for
    VoiceId nextVoice_ = 1;
    std::unordered_map<VoiceId, Voice> voices_;
    Music music_;
    std::vector<PlayRecord> played_;
};

}  // namespace engine
