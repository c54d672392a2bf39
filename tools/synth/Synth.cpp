/*
 * Builds sound by adding samples to a Track's buffer. AddTone and AddNoise compute one sample at a
 * time from oscillator or filter state held in local variables, and place it through Index, which
 * wraps or drops positions outside the buffer. They mix into what is already there, so sounds can
 * be layered. Reverb, Normalise and FadeEdges rework the whole buffer, so they belong after the
 * sounds they should affect have been added.
 */
#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Harmonics above this are left out of the triangle and square, which keeps them soft and free of aliasing.
constexpr double kTopHarmonicHz = 9000;

// The clamp lets callers pass times outside the ramp: before it the result is 0, after it 1.
// Halfway gives 0.5.
double Smooth(double x) {  // 0..1 → 0..1 with flat ends
    const double s = std::sin(0.5 * std::numbers::pi * std::clamp(x, 0.0, 1.0));
    return s * s;
}

// Takes `phase` in cycles, not radians. `freq` only decides which harmonics fit under the limit.
double Wave(const Tone& tone, double phase, double freq) {
    double out = 0;
    if (tone.sine != 0) out += tone.sine * std::sin(kTwoPi * phase);
    if (tone.triangle != 0 || tone.square != 0) {
        double tri = 0, sq = 0;
        // Only odd harmonics are summed. At 2000 Hz the first and third (6000 Hz) are kept, and
        // the fifth (10000 Hz) is left out.
        for (int k = 1; k <= 9 && k * freq < kTopHarmonicHz; k += 2) {
            const double s = std::sin(kTwoPi * k * phase);
            tri += (((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0) * s / (k * k);
            sq += s / k;
        }
        out += tone.triangle * tri * 8.0 / (std::numbers::pi * std::numbers::pi);
        out += tone.square * sq * 4.0 / std::numbers::pi * 0.6;  // a square is louder than its peak says
    }
    return out;
}

std::size_t Index(const Track& track, long position, bool& inside) {
    const long size = static_cast<long>(track.samples.size());
    if (track.circular) {
        inside = true;
        // The remainder of a negative number is negative in C++, hence the added size: in 100
        // samples, position -1 becomes 99. The track must not be empty, which the callers check
        // first.
        return static_cast<std::size_t>(((position % size) + size) % size);
    }
    inside = position >= 0 && position < size;
    return inside ? static_cast<std::size_t>(position) : 0;
}

// A delay line fed back into itself, giving echoes spaced by the line's length. `store` smooths
// what is fed back, so high tones die away sooner than low ones. The feedback must stay below 1
// for the echoes to fade, and the line must not be empty.
struct Comb {
    std::vector<float> line;
    std::size_t at = 0;
    float feedback = 0.8f;
    float damp = 0.25f;
    float store = 0;
    float Process(float in) {
        const float out = line[at];
        store = out * (1 - damp) + store * damp;
        line[at] = in + store * feedback;
        at = (at + 1) % line.size();
        return out;
    }
};

struct AllPass {
    std::vector<float> line;
    std::size_t at = 0;
    float Process(float in) {
        // The old sample must be read before its slot is overwritten; it went in one full line
        // length ago.
        const float delayed = line[at];
        const float out = -in + delayed;
        line[at] = in + delayed * 0.5f;
        at = (at + 1) % line.size();
        return out;
    }
};

}  // namespace

Track Track::OfSeconds(double seconds, bool circular) {
    Track t;
    t.samples.assign(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f);
    t.circular = circular;
    return t;
}

// Note 69 is 440 Hz and 12 notes double the frequency, so note 57 is 220 Hz.
double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

void AddTone(Track& track, const Tone& tone) {
    if (track.samples.empty()) return;
    const double total = tone.length + tone.release;
    const long count = std::lround(total * kRate);
    const long first = std::lround(tone.start * kRate);
    const double blend = std::abs(tone.sine) + std::abs(tone.triangle) + std::abs(tone.square);
    // Dividing by the blend keeps loudness from growing with the number of waves mixed. With no
    // wave at all the body is silent and just the partials sound.
    const double norm = blend > 0 ? 1.0 / blend : 0.0;
    const double detune = std::pow(2.0, tone.detuneCents / 1200.0);
    double phase = 0, phase2 = 0.25;  // the chorus voice starts out of phase, so the two never cancel at once
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double freq = tone.freq;
        if (tone.freqEnd > 0 && tone.length > 0) {
            // Equal times give equal pitch ratios: a glide from 400 to 800 Hz passes 566 Hz
            // halfway. The cap holds the end pitch through the release.
            freq = tone.freq * std::pow(tone.freqEnd / tone.freq, std::min(t / tone.length, 1.0));
        }
        if (tone.vibratoCents > 0) {
            const double fadeIn = Smooth((t - tone.vibratoDelay) / 0.25);
            freq *= std::pow(2.0, tone.vibratoCents / 1200.0 * std::sin(kTwoPi * tone.vibratoHz * t) * fadeIn);
        }
        double env = tone.attack > 0 ? Smooth(t / tone.attack) : 1.0;
        // The release multiplies the attack instead of replacing it, so a tone let go early fades
        // from the level it had reached.
        if (t > tone.length) env *= 1.0 - Smooth((t - tone.length) / std::max(tone.release, 1e-4));

        double body = Wave(tone, phase, freq);
        if (tone.detuneCents != 0) body = 0.5 * (body + Wave(tone, phase2, freq * detune));
        body *= norm;
        if (tone.decay > 0) body *= std::exp(-t / tone.decay);
        double bell = 0;
        for (const Partial& p : tone.partials) {
            // Partials close to half the sample rate are skipped, because above it they would fold
            // back as false lower tones. The limit is 0.45 * 44100 = 19845 Hz.
            if (p.ratio * freq < 0.45 * kRate)
                bell += p.gain * std::exp(-t / p.decay) * std::sin(kTwoPi * p.ratio * phase);
        }

        bool inside = false;
        const std::size_t at = Index(track, first + i, inside);
        if (inside) track.samples[at] += static_cast<float>(tone.gain * env * (body + bell));
        // Phase is accumulated from the current frequency, not computed as freq * t, so glides and
        // vibrato bend the pitch without jumps in the wave.
        phase += freq / kRate;
        phase -= std::floor(phase);
        phase2 += freq * detune / kRate;
        phase2 -= std::floor(phase2);
    }
}

void AddNoise(Track& track, const Noise& noise, std::uint32_t seed) {
    if (track.samples.empty()) return;
    // The shifts and xors below would keep a state of 0 at 0 forever, so seed 0 is replaced.
    std::uint32_t state = seed ? seed : 1;
    const long count = std::lround(noise.length * kRate);
    const long first = std::lround(noise.start * kRate);
    double low = 0, slow = 0;
    const double hpCoef = noise.highpassHz > 0 ? 1.0 - std::exp(-kTwoPi * noise.highpassHz / kRate) : 0.0;
    for (long i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
        const double t = static_cast<double>(i) / kRate;
        const double x = noise.length > 0 ? t / noise.length : 1.0;
        const double cutoff = noise.lowpassEndHz > 0
                                  ? noise.lowpassHz * std::pow(noise.lowpassEndHz / noise.lowpassHz, x)
                                  : noise.lowpassHz;
        low += (1.0 - std::exp(-kTwoPi * cutoff / kRate)) * (white - low);
        double out = low;
        if (hpCoef > 0) {
            // `slow` follows the low part of the signal; subtracting it leaves the high part.
            slow += hpCoef * (low - slow);
            out = low - slow;
        }
        double env = noise.attack > 0 ? Smooth(t / noise.attack) : 1.0;
        const double fromEnd = noise.length - t;
        // Unlike a tone's release, this one lies inside `length`: 0.1 s of noise with a 0.05 s
        // release starts fading at 0.05 s.
        if (noise.release > 0 && fromEnd < noise.release) env *= Smooth(fromEnd / noise.release);
        bool inside = false;
        const std::size_t at = Index(track, first + i, inside);
        if (inside) track.samples[at] += static_cast<float>(noise.gain * env * out);
    }
}

void Reverb(Track& track, double wet, double size) {
    if (track.samples.empty() || wet <= 0) return;
    constexpr std::array<int, 4> kCombs = {1557, 1617, 1491, 1422};
    constexpr std::array<int, 2> kAllPasses = {556, 225};
    std::vector<Comb> combs;
    for (int d : kCombs) {
        Comb c;
        // `size` stretches just the comb delays. At least one sample is kept, since Process takes
        // a remainder by the line's length.
        c.line.assign(static_cast<std::size_t>(std::max(1L, std::lround(d * size))), 0.0f);
        c.feedback = 0.80f;
        combs.push_back(std::move(c));
    }
    std::vector<AllPass> passes;
    for (int d : kAllPasses) {
        AllPass a;
        a.line.assign(static_cast<std::size_t>(d), 0.0f);
        passes.push_back(std::move(a));
    }
    // Both passes need the unreverberated input, while the second overwrites the track.
    const std::vector<float> dry = track.samples;
    auto run = [&](bool keep) {
        for (std::size_t i = 0; i < dry.size(); ++i) {
            float sum = 0;
            for (Comb& c : combs) sum += c.Process(dry[i] * 0.25f);
            for (AllPass& a : passes) sum = a.Process(sum);
            if (keep) track.samples[i] = dry[i] + static_cast<float>(wet) * sum;
        }
    };
    // The filters keep their state between passes, so the second begins with the loop's tail still
    // ringing. On other tracks the tail is cut at the end of the buffer.
    if (track.circular) run(false);  // warm the room with one turn of the loop
    run(true);
}

void Normalise(Track& track, double peak) {
    float top = 0;
    for (float s : track.samples) top = std::max(top, std::abs(s));
    if (top <= 0) return;
    const float scale = static_cast<float>(peak) / top;
    for (float& s : track.samples) s *= scale;
}

void FadeEdges(Track& track, double seconds) {
    // The cap at half the track keeps the two ramps from overlapping. The default 0.004 s is 176
    // samples.
    const std::size_t n = std::min(track.samples.size() / 2, static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        track.samples[i] *= g;
        track.samples[track.samples.size() - 1 - i] *= g;
    }
}

}  // namespace synth
