#pragma once
// A tiny additive synthesizer: tones with envelopes and glides, filtered noise, a small room reverb.
// Everything is deterministic (fixed noise seed), so a rebuild makes the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;

// A mono buffer. In a circular track, sound that runs past the end continues at the start: that is how the
// music loops without a seam.
struct Track {
    std::vector<float> samples;
    bool circular = false;

    static Track OfSeconds(double seconds, bool circular = false);
    double Seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

// An extra sine partial at `ratio` × the tone's pitch that fades faster than the body (bells, plucks).
struct Partial {
    double ratio = 2;
    double gain = 0.3;
    double decay = 0.1;  // s, time constant
};

struct Tone {
    double start = 0;        // s
    double length = 0.2;     // s held before the release starts
    double freq = 440;       // Hz at the start
    double freqEnd = 0;      // Hz reached at the end of `length` (exponential glide); 0 = no glide
    double gain = 0.5;
    double attack = 0.005;   // s
    double decay = 0;        // s, exponential time constant while held; 0 = sustain
    double release = 0.05;   // s
    double sine = 1;         // wave blend: sine, triangle and a soft (band-limited) square
    double triangle = 0;
    double square = 0;
    double vibratoHz = 0;
    double vibratoCents = 0;
    double vibratoDelay = 0; // s before the vibrato fades in
    double detuneCents = 0;  // a second voice this far off, for a gentle chorus
    std::vector<Partial> partials;
};

struct Noise {
    double start = 0;
    double length = 0.1;
    double gain = 0.2;
    double attack = 0.002;
    double release = 0.05;
    double lowpassHz = 4000;     // one-pole low-pass at the start ...
    double lowpassEndHz = 0;     // ... sweeping to this by the end (0 = fixed)
    double highpassHz = 0;       // one-pole high-pass; 0 = none
};

double MidiToHz(double midi);

void AddTone(Track& track, const Tone& tone);
void AddNoise(Track& track, const Noise& noise, std::uint32_t seed = 1);
// A small Schroeder room: `wet` of reverberated sound is added. A circular track is reverberated as an endless
// loop (the room is warmed by a first pass), so the tail of the end rings into the start.
void Reverb(Track& track, double wet, double size = 1.0);
// Scales the track so its highest peak is `peak` (0..1). A silent track stays silent.
void Normalise(Track& track, double peak);
// Short fades at both ends so a one-shot never starts or stops with a click (not for circular tracks).
void FadeEdges(Track& track, double seconds = 0.004);

}  // namespace synth
