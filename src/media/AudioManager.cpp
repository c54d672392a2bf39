#include "media/AudioManager.h"

#include "engine/core/Log.h"

#include <string>

namespace corvan {

std::string_view AudioIdName(eAudioId id) {
    static constexpr std::string_view kNames[] = {"audio_btn", "audio_pause_in", "audio_pause_out", "bgm",
                                                  "Congrats",  "Fail",           "NONE",            "merge",
                                                  "select",    "newrecordend",   "end"};
    const auto index = static_cast<std::size_t>(id);
    return index < std::size(kNames) ? kNames[index] : std::string_view{};
}

void AudioManager::Play(eAudioId id, bool isLoop, bool isCheckMuted) {
    engine::Log::Info("play audio " + std::string(AudioIdName(id)));
    requests_.push_back({id, isLoop, isCheckMuted});
}

void AudioManager::PlayOneShot(eAudioId id) {
    if (AudioManager* manager = Instance()) manager->Play(id, false, true);
}

void AudioManager::PlayLoop(eAudioId id) {
    if (AudioManager* manager = Instance()) manager->Play(id, true, true);
}

void AudioManager::SetMusicVolume(bool value) {
    engine::Log::Info(std::string("music volume ") + (value ? "on" : "off"));
    musicOn_ = value;
}

}  // namespace corvan
