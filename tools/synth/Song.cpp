/*
 * Turns the text of a score into a Song and plays that Song into a looping Track. ParseSong reads
 * one statement a line and passes chords and notes to the small parsers above it, which put the
 * source name and line number before their errors. RenderSong then goes through the bars, adding
 * four voices to one shared buffer, and finishes with reverb and level. A Bar holds times in beats
 * and pitches as MIDI numbers; RenderSong turns them into seconds and hertz.
 */
#include "Song.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace synth {

namespace {

// Reads a note letter and an optional sharp or flat from the start of `text`: semitones above C (−1..12), or
// nothing when `text` does not start with a note letter. `used` is the number of characters read.
std::optional<int> PitchClass(std::string_view text, std::size_t& used) {
    // The index of a letter is its semitone: C is 0, E is 4, F is 5, B is 11. A leading space has
    // to be turned away before the search, or it would be found at 1.
    static constexpr std::string_view kLetters = "C D EF G A B";  // letter at its semitone
    if (text.empty() || text[0] == ' ') return std::nullopt;
    const std::size_t letter = kLetters.find(text[0]);
    if (letter == std::string_view::npos) return std::nullopt;
    int pc = static_cast<int>(letter);
    used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        pc += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    return pc;
}

double ParseNumber(std::string_view text, const std::string& where) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so "1.5x" fails. Empty text fails too, which is how a
    // statement with its value left out is caught.
    if (ec != std::errc() || end != text.data() + text.size() || v <= 0) {
        throw std::runtime_error(where + "not a positive number: '" + std::string(text) + "'");
    }
    return v;
}

// "C5", "F#4", "Bb3" → MIDI (C4 = 60).
int ParseNote(std::string_view text, const std::string& where) {
    std::size_t at = 0;
    const std::optional<int> pc = PitchClass(text, at);
    if (!pc) throw std::runtime_error(where + "not a note: '" + std::string(text) + "'");
    int octave = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), octave);
    if (ec != std::errc() || end != text.data() + text.size() || octave < 0 || octave > 8) {
        throw std::runtime_error(where + "not a note: '" + std::string(text) + "'");
    }
    // An accidental that crosses the octave keeps the octave of its letter: Cb4 is 12 * 5 - 1 = 59
    // and B#4 is 12 * 5 + 12 = 72.
    return 12 * (octave + 1) + *pc;
}

void ParseChord(std::string_view text, Bar& bar, const std::string& where) {
    std::size_t at = 0;
    const std::optional<int> pc = PitchClass(text, at);
    if (!pc) throw std::runtime_error(where + "not a chord: '" + std::string(text) + "'");
    const std::string_view quality = text.substr(at);
    struct Kind {
        std::string_view name;
        std::vector<int> intervals;
    };
    // An empty quality is a plain major chord. Each list holds at least three tones, and
    // RenderSong's arpeggio relies on it not being empty.
    static const Kind kinds[] = {
        {"", {0, 4, 7}},       {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},    {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}}, {"6", {0, 4, 7, 9}},      {"m6", {0, 3, 7, 9}},    {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},   {"7sus4", {0, 5, 7, 10}}, {"add9", {0, 4, 7, 14}}, {"madd9", {0, 3, 7, 14}},
    };
    for (const Kind& k : kinds) {
        if (k.name == quality) {
            // Wrapping brings Cb (-1) to 11 and B# (12) to 0, so the root stays in 48..59.
            bar.root = 48 + ((*pc % 12) + 12) % 12;  // root in octave 3
            bar.intervals = k.intervals;
            return;
        }
    }
    throw std::runtime_error(where + "unknown chord quality '" + std::string(quality) + "'");
}

// Chord tones in the pad's range (G3..G4), each moved by octaves to stay near the middle of the range.
std::vector<int> PadVoicing(const Bar& bar) {
    std::vector<int> notes;
    for (int interval : bar.intervals) {
        // The range spans 13 notes, so a shift by 12 cannot jump over it. Cmaj7 gives 48, 52, 55,
        // 59, which become 60, 64, 55, 59 and sort to 55, 59, 60, 64.
        int n = bar.root + interval;
        while (n > 67) n -= 12;
        while (n < 55) n += 12;
        notes.push_back(n);
    }
    std::sort(notes.begin(), notes.end());
    // A repeated note would be added to the track twice and stand out from the chord.
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    return notes;
}

}  // namespace

Song ParseSong(std::string_view text, std::string_view source) {
    Song song;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = std::string(source) + ":" + std::to_string(number) + ": ";
        // "#" starts a comment at the start of a line or after a space; elsewhere it is a sharp (F#m7, C#5).
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.erase(i);
                break;
            }
        }
        // Extraction skips white space, including a carriage return left at the end of the line.
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        if (keyword == "tempo") {
            std::string v;
            words >> v;
            song.tempo = ParseNumber(v, where);
        } else if (keyword == "beats") {
            std::string v;
            words >> v;
            song.beatsPerBar = static_cast<int>(ParseNumber(v, where));
        } else if (keyword == "bar") {
            Bar bar;
            std::string chord, colon;
            words >> chord >> colon;
            // The colon must stand alone between spaces: in "bar Cmaj7: E5/4" the second word is
            // the note, so it fails here.
            if (colon != ":") throw std::runtime_error(where + "want 'bar CHORD : NOTE/BEATS ...'");
            ParseChord(chord, bar, where);
            double beat = 0;
            std::string token;
            while (words >> token) {
                const auto slash = token.find('/');
                if (slash == std::string::npos)
                    throw std::runtime_error(where + "want NOTE/BEATS, got '" + token + "'");
                MelodyNote note;
                // Notes follow one another without gaps: E5/1.5 D5/0.5 C5/1 G4/1 start at beats 0,
                // 1.5, 2 and 3.
                note.beat = beat;
                note.beats = ParseNumber(std::string_view(token).substr(slash + 1), where);
                const std::string pitch = token.substr(0, slash);
                note.midi = pitch == "-" ? -1 : ParseNote(pitch, where);
                bar.melody.push_back(note);
                beat += note.beats;
            }
            // The sum is held against the beats value read so far, so a beats line has to come
            // before the bars it governs. The margin forgives rounding in fractional lengths. In a
            // four-beat bar, silence must be written as a rest such as -/4, since a bar without
            // notes adds up to 0.
            if (std::abs(beat - song.beatsPerBar) > 1e-9) {
                throw std::runtime_error(where + "the bar's notes last " + std::to_string(beat) + " beats, not " +
                                         std::to_string(song.beatsPerBar));
            }
            song.bars.push_back(std::move(bar));
        } else {
            throw std::runtime_error(where + "unknown statement '" + keyword + "'");
        }
    }
    if (song.bars.empty()) throw std::runtime_error(std::string(source) + ": the score has no bars");
    return song;
}

Track RenderSong(const Song& song) {
    Track track = Track::OfSeconds(song.Seconds(), true);
    // At tempo 80 with 4 beats a bar, a beat lasts 0.75 s and a bar 3 s.
    const double beat = 60.0 / song.tempo;
    const double barLength = beat * song.beatsPerBar;

    for (std::size_t b = 0; b < song.bars.size(); ++b) {
        const Bar& bar = song.bars[b];
        const double start = barLength * static_cast<double>(b);

        // Bass: the root on the first beat, the fifth halfway, round and low.
        for (int half = 0; half < 2; ++half) {
            Tone bass;
            bass.start = start + half * barLength / 2;
            bass.freq = MidiToHz(bar.root - 12 + (half == 1 ? 7 : 0));
            // Length plus release is exactly half a bar, 1.38 + 0.12 = 1.5 s of a 3 s bar, so one
            // bass note has faded out when the next begins.
            bass.length = barLength / 2 - 0.12;
            bass.gain = 0.30;
            bass.attack = 0.02;
            bass.decay = 1.6;
            bass.release = 0.12;
            bass.sine = 1;
            bass.triangle = 0.35;
            AddTone(track, bass);
        }

        // Pad: the chord held through the bar, slow to swell, slightly chorused.
        for (int note : PadVoicing(bar)) {
            Tone pad;
            pad.start = start;
            pad.freq = MidiToHz(note);
            // With the 0.5 s release the pad runs 0.4 s into the next bar, covering the slow
            // attack of the next chord. After the last bar this overlap wraps round to the first.
            pad.length = barLength - 0.1;
            pad.gain = 0.07;
            pad.attack = 0.45;
            pad.release = 0.5;
            pad.sine = 0.6;
            pad.triangle = 0.4;
            pad.detuneCents = 7;
            AddTone(track, pad);
        }

        // Arpeggio: eighth notes up and down the chord, an octave above the pad, like a music box.
        std::vector<int> arp;
        // A ninth (14) folds down to 2, so the sorted notes climb within one octave before the
        // root's octave is put on top.
        for (int interval : bar.intervals) arp.push_back(bar.root + 12 + (interval % 12));
        std::sort(arp.begin(), arp.end());
        arp.push_back(arp.front() + 12);
        const int eighths = song.beatsPerBar * 2;
        const std::size_t top = arp.size() - 1;
        for (int i = 0; i < eighths; ++i) {
            // The index climbs and returns without playing either end twice in a row. Cmaj7 has
            // five notes here, so top is 4, cycle is 8 and k runs 0 1 2 3 4 3 2 1. A triad has
            // four, so k runs 0 1 2 3 2 1 0 1.
            const std::size_t cycle = 2 * top;
            std::size_t k = static_cast<std::size_t>(i) % cycle;
            if (k > top) k = cycle - k;
            Tone pluck;
            pluck.start = start + i * beat / 2;
            pluck.freq = MidiToHz(arp[k]);
            pluck.length = beat / 2;
            pluck.gain = i % 2 == 0 ? 0.085 : 0.065;
            pluck.attack = 0.004;
            pluck.decay = 0.28;
            pluck.release = 0.25;
            pluck.partials = {{2.0, 0.2, 0.08}, {3.0, 0.06, 0.04}};
            AddTone(track, pluck);
        }

        // Melody: a soft flute-like voice with a late, gentle vibrato.
        for (const MelodyNote& n : bar.melody) {
            if (n.midi < 0) continue;
            Tone lead;
            lead.start = start + n.beat * beat;
            lead.freq = MidiToHz(n.midi);
            // A 0.75 s note is held for 0.675 s and released over 0.16 s, so it slightly overlaps
            // the next one.
            lead.length = n.beats * beat * 0.9;
            lead.gain = 0.20;
            lead.attack = 0.03;
            lead.release = 0.16;
            lead.sine = 0.55;
            lead.triangle = 0.45;
            lead.square = 0.08;
            lead.vibratoHz = 5;
            lead.vibratoCents = 9;
            lead.vibratoDelay = 0.25;
            AddTone(track, lead);
        }
    }
    // Reverb changes the level, so scaling comes after it to make the final peak 0.5. The ends get
    // no fade, which would leave a dip where the loop joins.
    Reverb(track, 0.3, 1.0);
    Normalise(track, 0.5);
    return track;
}

}  // namespace synth
