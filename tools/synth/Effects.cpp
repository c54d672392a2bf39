#include "Effects.h"

#include <stdexcept>
#include <string>

namespace synth {

namespace {

// A short wooden pluck: sine body with a quick second and third partial (marimba-like).
Tone Pluck(double start, double midi, double gain, double length = 0.12, double decay = 0.12) {
    Tone t;
    t.start = start;
    t.freq = MidiToHz(midi);
    t.length = length;
    t.gain = gain;
    t.attack = 0.003;
    t.decay = decay;
    t.release = 0.06;
    t.partials = {{4.0, 0.25, 0.025}, {2.0, 0.15, 0.05}};
    return t;
}

// A soft bell: sine with inharmonic partials that ring out.
Tone Bell(double start, double midi, double gain, double decay = 0.5) {
    Tone t;
    t.start = start;
    t.freq = MidiToHz(midi);
    t.length = decay * 2.5;
    t.gain = gain;
    t.attack = 0.004;
    t.decay = decay;
    t.release = 0.2;
    t.partials = {{2.0, 0.35, decay * 0.5}, {3.01, 0.15, decay * 0.3}, {4.2, 0.08, decay * 0.15}};
    return t;
}

// Button click: a tiny pitched pop, low-passed tick on top.
Track Button() {
    Track track = Track::OfSeconds(0.16);
    Tone pop;
    pop.freq = 1100;
    pop.freqEnd = 620;
    pop.length = 0.05;
    pop.gain = 0.8;
    pop.attack = 0.002;
    pop.decay = 0.03;
    pop.release = 0.04;
    pop.sine = 1;
    pop.triangle = 0.3;
    AddTone(track, pop);
    AddNoise(track, {.start = 0, .length = 0.02, .gain = 0.25, .attack = 0.001, .release = 0.015, .lowpassHz = 3500});
    Reverb(track, 0.08, 0.4);
    Normalise(track, 0.5);
    FadeEdges(track);
    return track;
}

// A view slides in: a soft rising two-note sweep over an airy swell.
Track PauseIn() {
    Track track = Track::OfSeconds(0.42);
    AddNoise(track, {.start = 0, .length = 0.22, .gain = 0.18, .attack = 0.12, .release = 0.1, .lowpassHz = 600,
                     .lowpassEndHz = 3000, .highpassHz = 200});
    Tone a = Pluck(0.03, 79, 0.5, 0.08, 0.09);  // G5
    a.triangle = 0.5;
    Tone b = Pluck(0.10, 84, 0.55, 0.10, 0.12);  // C6
    b.triangle = 0.5;
    AddTone(track, a);
    AddTone(track, b);
    Reverb(track, 0.18, 0.6);
    Normalise(track, 0.5);
    FadeEdges(track);
    return track;
}

// A view slides out: the same gesture, falling.
Track PauseOut() {
    Track track = Track::OfSeconds(0.40);
    AddNoise(track, {.start = 0, .length = 0.2, .gain = 0.16, .attack = 0.03, .release = 0.15, .lowpassHz = 3000,
                     .lowpassEndHz = 500, .highpassHz = 200});
    Tone a = Pluck(0.02, 84, 0.5, 0.08, 0.09);  // C6
    a.triangle = 0.5;
    Tone b = Pluck(0.09, 79, 0.5, 0.10, 0.12);  // G5
    b.triangle = 0.5;
    AddTone(track, a);
    AddTone(track, b);
    Reverb(track, 0.18, 0.6);
    Normalise(track, 0.45);
    FadeEdges(track);
    return track;
}

// New record: a bright major arpeggio landing on a shimmering chord.
Track Congrats() {
    Track track = Track::OfSeconds(2.2);
    const double run[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        Tone n = Pluck(0.11 * i, run[i], 0.5, 0.1, 0.18);
        n.triangle = 0.6;
        n.square = 0.15;
        AddTone(track, n);
    }
    for (double m : {72.0, 76.0, 79.0, 84.0, 88.0}) {
        Tone chord;
        chord.start = 0.46;
        chord.freq = MidiToHz(m);
        chord.length = 0.9;
        chord.gain = 0.16;
        chord.attack = 0.02;
        chord.decay = 0.9;
        chord.release = 0.5;
        chord.sine = 0.6;
        chord.triangle = 0.4;
        chord.vibratoHz = 5.5;
        chord.vibratoCents = 7;
        chord.vibratoDelay = 0.2;
        chord.detuneCents = 6;
        AddTone(track, chord);
    }
    for (int i = 0; i < 6; ++i) AddTone(track, Bell(0.5 + 0.09 * i, 96 + (i % 3) * 4, 0.06, 0.25));
    Reverb(track, 0.25, 0.9);
    Normalise(track, 0.7);
    FadeEdges(track);
    return track;
}

// Game over without a record: a gentle falling "aww", soft and short, never a buzzer.
Track Fail() {
    Track track = Track::OfSeconds(1.7);
    const double steps[] = {67, 66, 65};  // G4 F#4 F4
    for (int i = 0; i < 3; ++i) {
        Tone n;
        n.start = 0.22 * i;
        n.freq = MidiToHz(steps[i]);
        n.length = 0.14;
        n.gain = 0.45;
        n.attack = 0.015;
        n.release = 0.08;
        n.sine = 0.5;
        n.triangle = 0.5;
        n.square = 0.12;
        AddTone(track, n);
    }
    Tone last;
    last.start = 0.66;
    last.freq = MidiToHz(64);      // E4, sagging a little
    last.freqEnd = MidiToHz(63.3);
    last.length = 0.55;
    last.gain = 0.45;
    last.attack = 0.02;
    last.release = 0.3;
    last.sine = 0.5;
    last.triangle = 0.5;
    last.square = 0.12;
    last.vibratoHz = 5;
    last.vibratoCents = 18;
    last.vibratoDelay = 0.1;
    AddTone(track, last);
    Reverb(track, 0.2, 0.8);
    Normalise(track, 0.6);
    FadeEdges(track);
    return track;
}

// Never played by the game, but the id has a clip path: a barely audible tick keeps it loadable.
Track None() {
    Track track = Track::OfSeconds(0.08);
    Tone t = Pluck(0, 84, 0.5, 0.02, 0.02);
    AddTone(track, t);
    Normalise(track, 0.05);
    FadeEdges(track);
    return track;
}

// A group merges: a round "bloop" rising into the new number, with a sparkle on top. `shift` semitones higher
// for the later merges of a chain, so a combo climbs.
Track Merge(int shift = 0) {
    Track track = Track::OfSeconds(0.75);
    Tone bloop;
    bloop.freq = MidiToHz(67 + shift);
    bloop.freqEnd = MidiToHz(79 + shift);
    bloop.length = 0.09;
    bloop.gain = 0.7;
    bloop.attack = 0.004;
    bloop.release = 0.12;
    bloop.sine = 0.8;
    bloop.triangle = 0.4;
    AddTone(track, bloop);
    AddTone(track, Bell(0.07, 84 + shift, 0.35, 0.22));   // C6 on the first merge
    AddTone(track, Bell(0.12, 91 + shift, 0.18, 0.16));   // G6
    AddNoise(track, {.start = 0.06, .length = 0.18, .gain = 0.06, .attack = 0.01, .release = 0.12,
                     .lowpassHz = 9000, .highpassHz = 4000}, 7);
    Reverb(track, 0.2, 0.7);
    Normalise(track, 0.7);
    FadeEdges(track);
    return track;
}

// A brick is tapped: one light wooden pluck.
Track Select() {
    Track track = Track::OfSeconds(0.22);
    Tone t = Pluck(0, 81, 0.6, 0.04, 0.06);  // A5
    t.triangle = 0.3;
    AddTone(track, t);
    Reverb(track, 0.1, 0.4);
    Normalise(track, 0.55);
    FadeEdges(track);
    return track;
}

// The new-record banner: a quick rising run of bells.
Track NewRecordEnd() {
    Track track = Track::OfSeconds(1.5);
    const double run[] = {79, 83, 86, 91, 95, 98};  // G major, climbing
    for (int i = 0; i < 6; ++i) AddTone(track, Bell(0.06 * i, run[i], 0.22, 0.3));
    AddTone(track, Bell(0.4, 91, 0.3, 0.5));
    AddNoise(track, {.start = 0, .length = 0.5, .gain = 0.05, .attack = 0.2, .release = 0.25, .lowpassHz = 10000,
                     .highpassHz = 5000}, 11);
    Reverb(track, 0.3, 1.0);
    Normalise(track, 0.6);
    FadeEdges(track);
    return track;
}

// No move left: two soft falling bells over a low, round thud.
Track End() {
    Track track = Track::OfSeconds(1.3);
    AddTone(track, Bell(0.0, 76, 0.35, 0.35));  // E5
    AddTone(track, Bell(0.18, 72, 0.35, 0.45)); // C5
    Tone thud;
    thud.freq = 110;
    thud.freqEnd = 70;
    thud.length = 0.12;
    thud.gain = 0.5;
    thud.attack = 0.004;
    thud.decay = 0.1;
    thud.release = 0.1;
    AddTone(track, thud);
    Reverb(track, 0.25, 0.8);
    Normalise(track, 0.6);
    FadeEdges(track);
    return track;
}

}  // namespace

const std::vector<std::string_view>& EffectNames() {
    static const std::vector<std::string_view> names = {"audio_btn", "audio_pause_in", "audio_pause_out", "Congrats",
                                                        "Fail",      "NONE",           "merge",           "select",
                                                        "newrecordend", "end"};
    return names;
}

Track MakeEffect(std::string_view name) {
    if (name == "audio_btn") return Button();
    if (name == "audio_pause_in") return PauseIn();
    if (name == "audio_pause_out") return PauseOut();
    if (name == "Congrats") return Congrats();
    if (name == "Fail") return Fail();
    if (name == "NONE") return None();
    if (name == "merge") return Merge();
    // The merges of a chain, second to fifth: up the major scale from the first (D, E, F, G over C).
    static constexpr int kComboShift[] = {2, 4, 5, 7};
    for (int step = 2; step <= 5; ++step)
        if (name == "merge_" + std::to_string(step)) return Merge(kComboShift[step - 2]);
    if (name == "select") return Select();
    if (name == "newrecordend") return NewRecordEnd();
    if (name == "end") return End();
    throw std::runtime_error("no sound called '" + std::string(name) + "'");
}

}  // namespace synth
