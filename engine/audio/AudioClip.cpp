/*
 * Turns the bytes of a sound file into a clip with a measured length and, on demand, into a chunk
 * the mixer can play. Decode tells the formats apart by their leading bytes and needs no open
 * device; Chunk decodes later, once a device is open, and keeps the result for that opening of the
 * device. Clips that hold a chunk are listed in one shared set, which Chunk and the destructor
 * keep in step, so that ReleaseAllChunks can free them all when the device closes.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <unordered_set>

namespace engine {

namespace {

// Clips holding a decoded chunk, so closing the device can free them all.
std::unordered_set<const AudioClip*>& ClipsWithChunks() {
    static std::unordered_set<const AudioClip*> clips;
    return clips;
}

std::string LastPart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Integer division drops an incomplete last frame. For 16-bit stereo at 44100 Hz a frame is 4
// bytes, so 176400 bytes give 44100 frames, or 1 second.
float SecondsOf(std::uint32_t bytes, int frequency, std::uint16_t format, int channels) {
    const int frameBytes = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (frequency <= 0 || frameBytes <= 0) return 0.0f;
    return static_cast<float>(bytes / static_cast<std::uint32_t>(frameBytes)) / static_cast<float>(frequency);
}

// The length of an Ogg Vorbis stream: the last page's granule position (its last sample) over the rate of the
// identification header in the first page; 0 when either cannot be read.
float OggSeconds(const Bytes& data) {
    // Ogg and Vorbis store numbers little-endian; building them byte by byte works at any
    // alignment and on any host byte order. The caller checks the range.
    const auto u32 = [&data](std::size_t at) {
        return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
               static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
    };
    // First page: 27 bytes of header, the segment table, then the packet "\x01vorbis", version, channels, rate.
    if (data.size() < 28) return 0.0f;
    // Byte 26 is the number of entries in the segment table, one byte each. With one entry the
    // packet starts at 28.
    const std::size_t packet = 27 + data[26];
    // The rate follows 1 type byte, 6 of "vorbis", 4 of version and 1 of channels, so it sits at
    // packet + 12 and needs 16 bytes of packet.
    if (data.size() < packet + 16 || data[packet] != 1 || std::memcmp(&data[packet + 1], "vorbis", 6) != 0)
        return 0.0f;
    const std::uint32_t rate = u32(packet + 12);
    if (rate == 0) return 0.0f;
    // Searches backwards, so the first usable page found is the last in the file. The start leaves
    // room for a whole 27-byte page header, which keeps the granule reads below in bounds.
    for (std::size_t at = data.size() - 27 + 1; at-- > 0;) {
        if (std::memcmp(&data[at], "OggS", 4) != 0) continue;
        const std::uint64_t granule = static_cast<std::uint64_t>(u32(at + 6)) | static_cast<std::uint64_t>(u32(at + 10)) << 32;
        if (granule == ~std::uint64_t{0}) continue;  // a page where no packet ends
        // For example, granule 88200 at a rate of 44100 is 2 seconds.
        return static_cast<float>(static_cast<double>(granule) / rate);
    }
    return 0.0f;
}

}  // namespace

std::uint64_t& detail::AudioDeviceGeneration() {
    static std::uint64_t generation = 0;
    return generation;
}

AudioClip::AudioClip(std::string path, std::shared_ptr<const Bytes> data, float length)
    : path_(std::move(path)), name_(LastPart(path_)), data_(std::move(data)), length_(length) {}

AudioClip::~AudioClip() {
    if (chunk_) {
        Mix_FreeChunk(chunk_);
        ClipsWithChunks().erase(this);
    }
}

Mix_Chunk* AudioClip::Chunk() const {
    const std::uint64_t device = detail::AudioDeviceGeneration();
    int frequency = 0;
    std::uint16_t format = 0;
    int channels = 0;
    // The spec is asked for on every call, because the format is also needed below to measure the
    // new chunk.
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return nullptr;  // no open device
    if (chunk_ && chunkDevice_ == device) return chunk_;
    // The chunk was converted for an earlier opening of the device, whose format may differ, so it
    // is dropped and decoded again.
    if (chunk_) {
        Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
        ClipsWithChunks().erase(this);
    }
    if (decodeFailed_ || !data_ || data_->empty()) return nullptr;
    SDL_RWops* source = SDL_RWFromConstMem(data_->data(), static_cast<int>(data_->size()));
    // The 1 hands the source over to the mixer, which closes it on success and failure alike.
    chunk_ = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!chunk_) {
        // Remembered for the clip's lifetime, so a bad file is neither decoded nor logged again,
        // even after the device reopens.
        decodeFailed_ = true;
        Log::Error("audio clip \"" + path_ + "\" cannot be decoded: " + Mix_GetError());
        return nullptr;
    }
    chunkDevice_ = device;
    ClipsWithChunks().insert(this);
    // Measured from the converted data, so the device's format applies here, not the file's. A
    // length already known from the file is kept.
    if (length_ <= 0.0f) length_ = SecondsOf(chunk_->alen, frequency, format, channels);
    return chunk_;
}

void AudioClip::ReleaseAllChunks() {
    for (const AudioClip* clip : ClipsWithChunks()) {
        Mix_FreeChunk(clip->chunk_);
        clip->chunk_ = nullptr;
    }
    // Cleared after the loop, as erasing inside it would invalidate the iteration. With chunk_
    // null, the destructors of these clips leave the set alone.
    ClipsWithChunks().clear();
}

std::shared_ptr<const AudioClip> ResourceKind<AudioClip>::Decode(std::shared_ptr<const Bytes> bytes,
                                                                 const std::string& path) {
    const Bytes& data = *bytes;
    auto starts = [&data](const char* magic, std::size_t at = 0) {
        const std::size_t size = std::strlen(magic);
        return data.size() >= at + size && std::memcmp(data.data() + at, magic, size) == 0;
    };
    if (starts("OggS")) {
        // Measured before the bytes are moved into the clip. A result of 0 leaves the length to be
        // found by Chunk.
        const float seconds = OggSeconds(data);
        return std::make_shared<const AudioClip>(path, std::move(bytes), seconds);
    }
    // A WAV file has "RIFF", a 4-byte size, then "WAVE" at offset 8.
    if (!starts("RIFF") || !starts("WAVE", 8)) {
        Log::Error("audio clip \"" + path + "\" is neither a WAV nor an Ogg file");
        return nullptr;
    }
    // Decoding once checks the file and measures it; the mixer decodes again for its own format on first play.
    SDL_AudioSpec wavFormat;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (!source || !SDL_LoadWAV_RW(source, 1, &wavFormat, &samples, &length)) {
        Log::Error("audio clip \"" + path + "\" cannot be read: " + SDL_GetError());
        return nullptr;
    }
    const float seconds = SecondsOf(length, wavFormat.freq, wavFormat.format, wavFormat.channels);
    // Only the length was needed; the clip keeps the undecoded file bytes.
    SDL_FreeWAV(samples);
    return std::make_shared<const AudioClip>(path, std::move(bytes), seconds);
}

bool TemplateValue<std::shared_ptr<const AudioClip>>::Read(const nlohmann::json& in,
                                                           std::shared_ptr<const AudioClip>& out,
                                                           TemplateReader& reader) {
    if (in.is_null()) {
        out.reset();
        return true;
    }
    if (in.is_object()) {  // a copy hands the very clip over
        auto shared = reader.SharedObject(in);
        if (!shared) return false;
        // The cast checks nothing at run time: the object in the template must stand for a clip,
        // as Write below produces it.
        out = std::static_pointer_cast<const AudioClip>(shared);
        return true;
    }
    if (!in.is_string()) return false;
    const auto path = in.get<std::string>();
    out = Resources::Load<AudioClip>(path);
    // A missing clip still counts as read, with the property left empty; false is kept for values
    // of the wrong kind.
    if (!out) reader.Warn("audio clip \"" + path + "\" not found");
    return true;
}

nlohmann::json TemplateValue<std::shared_ptr<const AudioClip>>::Write(const std::shared_ptr<const AudioClip>& value,
                                                                      TemplateWriter& writer) {
    if (!value) return nullptr;
    nlohmann::json shared = writer.ShareObject(value);
    // Falls back to the resource path when the writer does not share objects.
    return shared.is_null() ? nlohmann::json(value->Path()) : shared;
}

}  // namespace engine
