#pragma once
// The game's sounds by id; a sound's resource path is "audio/" + the id's name ("audio/merge").

#include <cstdint>
#include <string_view>

namespace corvan {

enum class eAudioId : std::int32_t {
    audio_btn = 0,        // every button click
    audio_pause_in = 1,   // an animated view enters
    audio_pause_out = 2,  // an animated view exits
    bgm = 3,              // the music, looped
    Congrats = 4,
    Fail = 5,
    NONE = 6,             // never played
    merge = 7,
    select = 8,
    newrecordend = 9,
    end = 10,
};

// The id's name ("audio_btn", ..., "end"); "" for a value outside the table.
std::string_view AudioIdName(eAudioId id);

}  // namespace corvan
