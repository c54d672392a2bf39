#pragma once
// An audio clip: a sound file of the resource folder ("audio/merge" → res/audio/merge.wav, or .ogg), loaded
// through Resources::Load<AudioClip> and cached for the run. The file's bytes are kept; the mixer's decoded copy
// is made on first play while a sound device is open. Without a device a clip still loads (so sources can run
// silently, for as long as the clip lasts).

#include "engine/resources/ResourceKind.h"
#include "engine/template/TemplateValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine {

class AudioClip {
public:
    // `length` in seconds (0 when the file does not say: then it is measured on the first play).
    AudioClip(std::string path, std::shared_ptr<const Bytes> data, float length);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The resource path ("audio/merge").
    const std::string& Path() const { return path_; }
    // The last part of the path ("merge"), as logs name clips.
    const std::string& Name() const { return name_; }
    // Seconds of sound; 0 when not known yet.
    float Length() const { return length_; }
    // The file's bytes (music streams from them, so they live as long as the clip).
    const std::shared_ptr<const Bytes>& Data() const { return data_; }

    // The mixer's decoded copy for the open device, made on first call; nullptr without a device or when the
    // mixer cannot decode the file (logged once).
    Mix_Chunk* Chunk() const;

    // Frees every decoded copy (the sound device is closing; the next device decodes again).
    static void ReleaseAllChunks();

private:
    std::string path_;
    std::string name_;
    std::shared_ptr<const Bytes> data_;
    mutable float length_;
    mutable Mix_Chunk* chunk_ = nullptr;
    mutable std::uint64_t chunkDevice_ = 0;  // which opening of the device the chunk was made for
    mutable bool decodeFailed_ = false;
};

// Audio clips: ".wav" (checked and measured when loaded), then ".ogg".
template <>
struct ResourceKind<AudioClip> {
    static constexpr std::string_view kName = "audio clip";
    static constexpr std::array<std::string_view, 2> kExtensions{".wav", ".ogg"};
    static std::shared_ptr<const AudioClip> Decode(std::shared_ptr<const Bytes> bytes, const std::string& path);
};

// In templates a clip is its resource path ("audio/merge"); a missing clip is warned about and left empty.
template <>
struct TemplateValue<std::shared_ptr<const AudioClip>> {
    static bool Read(const nlohmann::json& in, std::shared_ptr<const AudioClip>& out, TemplateReader& reader);
    static nlohmann::json Write(const std::shared_ptr<const AudioClip>& value, TemplateWriter& writer);
};

namespace detail {
// Incremented each time the mixer opens; decoded chunks of an older opening are stale.
std::uint64_t& AudioDeviceGeneration();
}  // namespace detail

}  // namespace engine
