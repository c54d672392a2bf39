/*
 * Plays sounds as voices on mixer channels, and long clips or music through the mixer's single
 * music stream. Play and PlayMusic start sounds and log them in played_; Pump drops the voices
 * that have ended. Channels and the stream are reused, so channelOwner_ and music_.voice record
 * which voice holds them, and a voice that has lost its place counts as ended. When no device
 * opens, the same calls work silently, with clip lengths and the engine's unscaled clock deciding
 * when a sound is over. A clip must outlive the stream that reads its bytes, which music_.source
 * ensures.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

namespace engine {

namespace {

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;

int MixerVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) { OpenDevice(); }

AudioSystem::~AudioSystem() {
    // Voices go first, while the device is still open, since dropping the last reference to a clip
    // frees its chunk.
    voices_.clear();
    if (device_) CloseDevice();
    else music_ = Music{};
}

AudioSystem& AudioSystem::Of(Engine& engine) { return engine.Service<AudioSystem>(); }

AudioSystem* AudioSystem::Current() {
    Engine* engine = Engine::Current();
    // Asking for the service may create it and so open the device; only a missing engine gives
    // nullptr.
    return engine ? &Of(*engine) : nullptr;
}

void AudioSystem::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound device (") + SDL_GetError() + "); carrying on without sound");
        return;
    }
    // 2048 frames a buffer: 46 ms, still prompt for a tap's sound, and half the mixer's wake-ups of 1024, which
    // were most of what a still screen with its music playing cost.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
        Log::Warning(std::string("no sound device (") + Mix_GetError() + "); carrying on without sound");
        // Undoes the successful init above; device_ stays unset, so later calls take the silent
        // path.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The mixer marks a paused channel with the tick count it was paused at, so a pause in the very first
    // millisecond after SDL started (tick 0) would not hold. Let the clock pass 0 once.
    while (SDL_GetTicks64() == 0) SDL_Delay(1);
    Mix_Init(MIX_INIT_OGG);  // only needed for .ogg clips; without it those fail to decode, with an error
    // Makes chunks decoded for an earlier opening stale, so AudioClip::Chunk() decodes them again.
    ++detail::AudioDeviceGeneration();
    device_ = true;
    channelCount_ = Mix_AllocateChannels(kFirstChannels);
    // Owner 0 marks a channel that no voice holds. The table must stay as long as the mixer's
    // channel count.
    channelOwner_.assign(static_cast<std::size_t>(channelCount_), 0);
}

void AudioSystem::CloseDevice() {
    // Playback stops before the music and chunks it reads are freed, and the device closes last.
    Mix_HaltChannel(-1);
    FreeMusic();
    AudioClip::ReleaseAllChunks();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = false;
    channelOwner_.clear();
    channelCount_ = 0;
}

// ---- Voices ------------------------------------------------------------------------------------------------

int AudioSystem::StartChannel(const AudioClip& clip, bool loop, float volume) {
    Mix_Chunk* chunk = clip.Chunk();
    if (!chunk) return -1;
    int channel = -1;
    for (int c = 0; c < channelCount_; ++c) {
        // The mixer reports a paused channel as playing, so a paused voice does not lose its
        // channel here.
        if (!Mix_Playing(c)) {
            channel = c;
            break;
        }
    }
    if (channel < 0 && channelCount_ < kMaxChannels) {
        // The old count is the index of the first new channel. Channels double from 16 up to 256;
        // after that a sound is refused instead of cutting off another.
        channel = channelCount_;
        channelCount_ = Mix_AllocateChannels(std::min(channelCount_ * 2, kMaxChannels));
        channelOwner_.resize(static_cast<std::size_t>(channelCount_), 0);
    }
    if (channel < 0) {
        Log::Warning("every sound channel is busy; \"" + clip.Path() + "\" is not played");
        return -1;
    }
    // The volume goes on before the sound starts, so nothing plays at the channel's previous volume.
    Mix_Volume(channel, MixerVolume(volume));
    // The mixer's argument counts repeats: -1 loops forever and 0 plays once.
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::Error("\"" + clip.Path() + "\" cannot be played: " + Mix_GetError());
        return -1;
    }
    return channel;
}

bool AudioSystem::StartStream(const AudioClip& clip, bool loop, float volume) {
    // The mixer has one music stream, so a new one replaces whatever streamed before, be it music
    // or a long voice.
    FreeMusic();
    const Bytes& data = *clip.Data();
    // The source reads the clip's bytes in place without copying them. The caller must store the
    // clip in music_.source after success to keep them alive.
    SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    music_.stream = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (!music_.stream) {
        Log::Error("music \"" + clip.Path() + "\" cannot be read: " + Mix_GetError());
        return false;
    }
    Mix_VolumeMusic(MixerVolume(volume));
    if (Mix_PlayMusic(music_.stream, loop ? -1 : 0) != 0) {
        Log::Error("music \"" + clip.Path() + "\" cannot be played: " + Mix_GetError());
        Mix_FreeMusic(music_.stream);
        music_.stream = nullptr;
        return false;
    }
    return true;
}

VoiceId AudioSystem::Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
    if (!clip) return 0;
    Voice voice;
    voice.loop = loop;
    voice.volume = std::clamp(volume, 0.0f, 1.0f);
    voice.startedAt = engine_.UnscaledTime();
    // The id is used up even when starting fails, so ids are not handed out twice; the caller then
    // gets 0.
    const VoiceId id = nextVoice_++;
    if (device_ && clip->Length() >= kStreamSeconds) {
        // Long clips stream from their file rather than sit decoded in memory whole.
        if (!StartStream(*clip, loop, voice.volume)) return 0;
        // Set after StartStream, whose FreeMusic call clears these fields. music_.clip stays
        // empty, so PauseMusic, ResumeMusic and IsMusicPlaying do not treat this voice as music.
        voice.streamed = true;
        music_.voice = id;
        music_.source = clip;
    } else if (device_) {
        voice.channel = StartChannel(*clip, loop, voice.volume);
        if (voice.channel < 0) return 0;
    }
    voice.id = id;
    // Takes over the channel: an older voice still listed with it now counts as ended.
    if (voice.channel >= 0) channelOwner_[static_cast<std::size_t>(voice.channel)] = id;
    // Must read the clip's name before the move below empties the pointer.
    played_.push_back({clip->Name(), voice.channel, loop, false, engine_.FrameCount()});
    voice.clip = std::move(clip);
    voices_.emplace(id, std::move(voice));
    return id;
}

bool AudioSystem::Ended(const Voice& voice) const {
    // A streamed voice ends when the stream went to another or ran out.
    if (voice.streamed) return !OwnsStream(voice) || !Mix_PlayingMusic();
    // A finished voice's channel may already play a newer one.
    if (voice.channel >= 0)
        return channelOwner_[static_cast<std::size_t>(voice.channel)] != voice.id || !Mix_Playing(voice.channel);
    // From here on there is neither channel nor stream, so the clock decides. A looping voice runs
    // until it is stopped.
    if (voice.loop) return false;
    // While paused, time stands still at the moment of the pause, so the voice cannot run out.
    const double now = voice.paused ? voice.pausedAt : engine_.UnscaledTime();
    return now - voice.startedAt >= voice.clip->Length();
}

bool AudioSystem::IsPlaying(VoiceId id) const {
    auto it = voices_.find(id);
    return it != voices_.end() && !it->second.paused && !Ended(it->second);
}

bool AudioSystem::IsPaused(VoiceId id) const {
    auto it = voices_.find(id);
    // A paused voice that has lost its stream or channel is no longer reported as paused.
    return it != voices_.end() && it->second.paused && !Ended(it->second);
}

void AudioSystem::Stop(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    const int channel = it->second.channel;
    // After a voice ends, its channel may have gone to a newer one, which must not be halted.
    if (channel >= 0 && channelOwner_[static_cast<std::size_t>(channel)] == id) {
        Mix_HaltChannel(channel);
        channelOwner_[static_cast<std::size_t>(channel)] = 0;
    }
    if (OwnsStream(it->second)) FreeMusic();
    voices_.erase(it);
}

void AudioSystem::Pause(VoiceId id) {
    auto it = voices_.find(id);
    // The check for an ended voice also protects a newer sound that may now play on the same
    // channel.
    if (it == voices_.end() || it->second.paused || Ended(it->second)) return;
    it->second.paused = true;
    it->second.pausedAt = engine_.UnscaledTime();
    if (it->second.channel >= 0) Mix_Pause(it->second.channel);
    if (OwnsStream(it->second)) Mix_PauseMusic();
}

void AudioSystem::Resume(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end() || !it->second.paused) return;
    it->second.paused = false;
    // Moves the start forward by the length of the pause. A 2-second clip started at 10, paused at
    // 11 and resumed at 15 gets start 14 and ends at 16.
    it->second.startedAt += engine_.UnscaledTime() - it->second.pausedAt;
    if (it->second.channel >= 0) Mix_Resume(it->second.channel);
    if (OwnsStream(it->second)) Mix_ResumeMusic();
}

void AudioSystem::SetVolume(VoiceId id, float volume) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // Stored for silent voices too, though only a channel or an owned stream has a mixer volume to
    // change.
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    if (it->second.channel >= 0) Mix_Volume(it->second.channel, MixerVolume(it->second.volume));
    if (OwnsStream(it->second)) Mix_VolumeMusic(MixerVolume(it->second.volume));
}

std::size_t AudioSystem::VoiceCount() const {
    std::size_t count = 0;
    // Voices that ended since the last Pump() are still in the map, so they are left out here.
    for (const auto& [id, voice] : voices_) count += Ended(voice) ? 0 : 1;
    return count;
}

void AudioSystem::Pump() {
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (Ended(it->second)) {
            const int channel = it->second.channel;
            // The channel is released only if this voice still owns it; otherwise the entry
            // belongs to a newer voice.
            if (channel >= 0 && channelOwner_[static_cast<std::size_t>(channel)] == it->first)
                channelOwner_[static_cast<std::size_t>(channel)] = 0;
            if (OwnsStream(it->second)) FreeMusic();  // ran out: the stream can go
            // erase returns the next entry, so the loop advances in only one of the two branches.
            it = voices_.erase(it);
        } else {
            ++it;  // sounding needs no frames: the mixer runs on its own thread
        }
    }
}

// ---- Music -------------------------------------------------------------------------------------------------

void AudioSystem::FreeMusic() {
    if (music_.stream) {
        // Halted before it is freed, and nothing is done to the mixer when no stream exists, as in
        // a silent run.
        Mix_HaltMusic();
        Mix_FreeMusic(music_.stream);
        music_.stream = nullptr;
    }
    // Only now: the stream read from their bytes.
    music_.clip.reset();
    // Volume is not reset: it is a setting that carries over to the next PlayMusic().
    music_.source.reset();
    music_.voice = 0;
    music_.paused = false;
}

bool AudioSystem::PlayMusic(std::shared_ptr<const AudioClip> clip, bool loop) {
    // Runs before the check for a clip, so passing none stops the current music and returns false.
    // It also ends a long voice that is using the stream.
    StopMusic();
    if (!clip) return false;
    // Without a device the music is still recorded below and runs by the clock.
    if (device_ && !StartStream(*clip, loop, music_.volume)) return false;
    music_.source = clip;
    music_.loop = loop;
    music_.paused = false;
    music_.startedAt = engine_.UnscaledTime();
    // Logged with channel -1 and the music flag set, which sets it apart from the entries made by
    // Play().
    played_.push_back({clip->Name(), -1, loop, true, engine_.FrameCount()});
    music_.clip = std::move(clip);
    return true;
}

bool AudioSystem::PlayMusic(std::string_view path, bool loop) {
    // A path that does not load gives no clip, so this too stops the current music and returns
    // false.
    return PlayMusic(Resources::Load<AudioClip>(path), loop);
}

void AudioSystem::StopMusic() { FreeMusic(); }

void AudioSystem::PauseMusic() {
    // music_.clip is set only by PlayMusic(), so a long voice on the stream is left to Pause().
    if (!music_.clip || music_.paused) return;
    music_.paused = true;
    music_.pausedAt = engine_.UnscaledTime();
    if (music_.stream) Mix_PauseMusic();
}

void AudioSystem::ResumeMusic() {
    if (!music_.clip || !music_.paused) return;
    music_.paused = false;
    // Leaves the pause out of the elapsed time, as Resume() does for voices; this matters when
    // music runs by the clock.
    music_.startedAt += engine_.UnscaledTime() - music_.pausedAt;
    if (music_.stream) Mix_ResumeMusic();
}

bool AudioSystem::IsMusicPlaying() const {
    if (!music_.clip || music_.paused) return false;
    if (music_.stream) return Mix_PlayingMusic() != 0;
    // With a device only a live stream counts as playing; the clock below is for silent runs.
    if (device_) return false;
    return music_.loop || engine_.UnscaledTime() - music_.startedAt < music_.clip->Length();
}

void AudioSystem::SetMusicVolume(float volume) {
    music_.volume = std::clamp(volume, 0.0f, 1.0f);
    // A nonzero voice means the stream belongs to a long sound with its own volume. The new music
    // volume then waits for the next PlayMusic().
    if (music_.stream && music_.voice == 0) Mix_VolumeMusic(MixerVolume(music_.volume));
}

}  // namespace engine
