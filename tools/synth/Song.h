#pragma once
// The background music: a small score (assets/sound/bgm.txt) of bars, each a chord and a melody line, and the
// fixed arrangement that plays it (bass, pad, arpeggio, melody) as one seamless loop.
//
// Score format, one statement a line; "#" after a space or at the start of a line starts a comment:
//   tempo 80                 beats per minute
//   beats 4                  beats per bar
//   bar Cmaj7 : E5/1.5 D5/0.5 C5/1 G4/1
//                            a chord (C, F#m, Bbmaj7, G7, Dm7, Esus4, ...) and melody notes NOTE/BEATS
//                            ("-" is a rest); a bar's beats must add up to the bar.

#include "Synth.h"

#include <string>
#include <string_view>
#include <vector>

namespace synth {

struct MelodyNote {
    double beat = 0;   // from the start of the bar
    double beats = 1;
    int midi = -1;     // −1 = rest
};

struct Bar {
    int root = 60;                 // MIDI note of the chord's root
    std::vector<int> intervals;    // semitones above the root
    std::vector<MelodyNote> melody;
};

struct Song {
    double tempo = 80;
    int beatsPerBar = 4;
    std::vector<Bar> bars;
    double Seconds() const { return bars.size() * beatsPerBar * 60.0 / tempo; }
};

// Parses a score; throws std::runtime_error naming `source` and the line on any mistake.
Song ParseSong(std::string_view text, std::string_view source);
// Plays the song once around as a circular track: its end joins its start without a seam.
Track RenderSong(const Song& song);

}  // namespace synth
