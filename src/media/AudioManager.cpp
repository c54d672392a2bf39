/*
 * Plays the game's sounds and music, each on an AudioSource of its own under the manager's node.
 * Requests by id go through PlayById, which checks the mute setting and finds the clip in a cache
 * or loads it; StartSource then builds the node and starts it. One-shots are removed by a timer,
 * while loops stay until stopped. Both mute settings live in the save file, and the music pauses
 * and resumes with the ADS_WATCH_CHANGE message.
 */
#include "media/AudioManager.h"

#include "config/SaveFileStore.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/resources/Resources.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "util/Timer.h"

#include <string>

namespace corvan {

namespace {

// Removes `node` after `seconds` of game time (sooner if it goes some other way).
void DestroyLater(engine::Node& node, float seconds) {
    // The callback holds a handle, not the reference, because the node may be gone before the time
    // is up.
    engine::Handle<engine::Node> target(&node);
    Timer::Register(seconds, [target] { engine::Destroy(target.Get()); }, {}, false, false, TimerOwner(&node));
}

}  // namespace

std::string_view AudioIdName(eAudioId id) {
    static constexpr std::string_view kNames[] = {"audio_btn", "audio_pause_in", "audio_pause_out", "bgm",
                                                  "Congrats",  "Fail",           "NONE",            "merge",
                                                  "select",    "newrecordend",   "end"};
    // The names must stay in the order of eAudioId's values. A negative id turns into a huge index
    // and fails the range check like any other unknown one.
    const auto index = static_cast<std::size_t>(id);
    return index < std::size(kNames) ? kNames[index] : std::string_view{};
}

// Without a saved value this reads 0, so sounds are on by default.
bool AudioManager::IsMuted() { return SaveFileStore::Instance().Get<std::int32_t>(KEY_SOUND_EFFECT, 0) == 1; }

void AudioManager::SetIsMuted(bool value) { SaveFileStore::Instance().Set<std::int32_t>(KEY_SOUND_EFFECT, value ? 1 : 0); }

bool AudioManager::IsMusicMuted() { return SaveFileStore::Instance().Get<std::int32_t>(KEY_SOUND_MUSIC, 0) == 1; }

// Muting only sets the volume to zero and leaves the source running. The choice is saved even when
// there is no manager or music to change.
void AudioManager::SetIsMusicMuted(bool value) {
    if (AudioManager* manager = Instance())
        if (engine::AudioSource* music = manager->MusicSource()) music->SetVolume(value ? 0.0f : MAX_MUSIC_VOL);
    SaveFileStore::Instance().Set<std::int32_t>(KEY_SOUND_MUSIC, value ? 1 : 0);
}

void AudioManager::onAwake() {
    if (!GetNode().Parent()) Initialize();
    adsWatch_ = UI::Message::AddListener(UI::MsgType::ADS_WATCH_CHANGE, {this, &AudioManager::OnAdsWatchChange});
    PlayMusic();
}

void AudioManager::OnDestroy() { adsWatch_.Release(); }

void AudioManager::OnAdsWatchChange(const std::any& param) {
    // true pauses the music and false resumes it; a payload that is not a bool is ignored.
    if (const bool* playing = std::any_cast<bool>(&param)) SetMusicPause(*playing);
}

engine::AudioSource* AudioManager::Play(eAudioId id, bool isLoop, bool isCheckMuted) {
    // Recorded before the mute check, so muted requests count too. The music goes straight to
    // PlayById and is not recorded.
    requests_.push_back({id, isLoop, isCheckMuted});
    return PlayById(id, isLoop, isCheckMuted);
}

engine::AudioSource* AudioManager::PlayStep(eAudioId id, int step) {
    requests_.push_back({id, false, true});
    return PlayById(id, false, true, step);
}

// Returns null when muted or when no clip loads. Steps above 1 look for a pitched clip first, so
// step 3 of merge tries "audio/merge_3"; lower steps use the plain clip.
engine::AudioSource* AudioManager::PlayById(eAudioId id, bool isLoop, bool isCheckMuted, int step) {
    engine::Log::Info("play audio " + std::string(AudioIdName(id)));
    if (isCheckMuted && IsMuted()) return nullptr;
    const int key = static_cast<int>(id);
    if (step > 1) {
        const auto variant = std::make_pair(key, step);
        auto found = steps_.find(variant);
        if (found == steps_.end()) {
            const std::string path = GetAudioPath(id) + "_" + std::to_string(step);
            // A failed load is stored as null too, so a missing variant is looked up and warned
            // about once, and later plays go straight to the plain clip.
            found = steps_.emplace(variant, engine::Resources::Load<engine::AudioClip>(path)).first;
            if (!found->second) engine::Log::Warning("no pitched clip " + path + "; the plain one plays");
        }
        if (found->second) return StartSource(found->second, isLoop);
    }
    std::shared_ptr<const engine::AudioClip> clip;
    if (auto found = dictionary.find(key); found != dictionary.end()) clip = found->second;
    if (!clip) {
        const std::string path = GetAudioPath(id);
        clip = engine::Resources::Load<engine::AudioClip>(path);
        if (!clip) engine::Log::Error("load audioclip failured:" + path);
        // A failed id is looked up again on its next play.
        if (auto& slot = dictionary[key]; !slot) slot = clip;
    }
    if (!clip) return nullptr;
    return StartSource(std::move(clip), isLoop);
}

engine::AudioSource* AudioManager::Play(std::shared_ptr<const engine::AudioClip> clip, bool isLoop,
                                        bool isCheckMuted) {
    if (isCheckMuted && IsMuted()) return nullptr;
    if (!clip) return nullptr;
    engine::Log::Info("play audio " + clip->Name());
    return StartSource(std::move(clip), isLoop);
}

engine::AudioSource* AudioManager::StartSource(std::shared_ptr<const engine::AudioClip> clip, bool isLoop) {
    engine::Node* node = GetEngine().CreateNode("AudioSource", &GetNode());
    auto* source = node->AddComponent<engine::AudioSource>();
    // The length has to be read before the clip is moved into the source below. The node outlives
    // the sound by two seconds: a 1.5 s clip is removed after 3.5 s.
    if (!isLoop) DestroyLater(*node, clip->Length() + 2.0f);
    source->SetLoop(isLoop);
    source->SetVolume(MAX_MUSIC_VOL);
    source->SetClip(std::move(clip));
    source->Play();
    return source;
}

void AudioManager::PlayOneShot(eAudioId id) {
    if (AudioManager* manager = Instance()) manager->Play(id, false, true);
}

void AudioManager::PlayLoop(eAudioId id) {
    if (AudioManager* manager = Instance()) manager->Play(id, true, true);
}

// Pausing silences the source at once, and its node follows 0.1 s later, so the caller should drop
// the pointer. This is how a looped source gets removed, as it has no timer of its own.
void AudioManager::Stop(engine::AudioSource* source) {
    if (!source) return;
    source->Pause();
    DestroyLater(source->GetNode(), 0.1f);
}

void AudioManager::PlayMusic() {
    // Started without the mute check, so that a source exists even when the music is muted and can
    // be turned up later.
    engine::AudioSource* music = PlayById(eAudioId::bgm, true, false);
    musicAS = engine::Handle<engine::AudioSource>(music);
    // Must follow the start, since StartSource sets full volume.
    if (music) music->SetVolume(IsMusicMuted() ? 0.0f : MAX_MUSIC_VOL);
}

void AudioManager::SetMusicPause(bool isPause) {
    engine::AudioSource* music = MusicSource();
    if (!music) return;
    if (isPause) music->Pause();
    else music->UnPause();
}

void AudioManager::SetMusicVolume(bool value) {
    musicOn_ = value;
    // Music is heard only when it is switched on here and not muted in the settings; true while
    // muted still gives volume 0.
    if (engine::AudioSource* music = MusicSource()) music->SetVolume(value && !IsMusicMuted() ? MAX_MUSIC_VOL : 0.0f);
}

std::string AudioManager::GetAudioPath(eAudioId id) {
    return std::string(AUDIO_ROOT) + "/" + std::string(AudioIdName(id));
}

}  // namespace corvan
