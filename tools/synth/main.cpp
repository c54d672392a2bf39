// vantle_synth: makes one of the game's sounds as a 16-bit 44.1 kHz mono WAV.
//
//   vantle_synth --sound merge --out res/audio/merge.wav
//   vantle_synth --sound bgm --score assets/sound/bgm.txt --out res/audio/bgm.wav
//   vantle_synth --list          (the clip names it knows)

#include "Effects.h"
#include "Song.h"
#include "Wav.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// Returns 2, which tells a wrong command line from a failed run.
int Usage() {
    std::fputs("usage: vantle_synth --sound NAME --out FILE.wav [--score FILE]   |   vantle_synth --list\n", stderr);
    return 2;
}

}  // namespace

// Reads the options, renders the chosen sound in memory and then writes it, so a bad name or score
// leaves the output file untouched.
int main(int argc, char** argv) {
    std::string sound, out, score;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--list") {
                // A string_view need not end in a null character, so its length is passed to
                // printf.
                for (std::string_view name : synth::EffectNames())
                    std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
                std::printf("bgm\n");
                return EXIT_SUCCESS;
            }
            if (i + 1 >= argc) return Usage();
            // The next argument is taken as the value even if it looks like an option. If an
            // option is repeated, the last value wins.
            const std::string value = argv[++i];
            if (arg == "--sound")
                sound = value;
            else if (arg == "--out")
                out = value;
            else if (arg == "--score")
                score = value;
            else
                return Usage();
        }
        if (sound.empty() || out.empty()) return Usage();

        synth::Track track;
        if (sound == "bgm") {
            if (score.empty()) throw std::runtime_error("bgm needs --score");
            std::ifstream in(score, std::ios::binary);
            if (!in) throw std::runtime_error("cannot open " + score);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // The path also serves as the source name, so a score error reads like "bgm.txt:12:
            // ...".
            track = synth::RenderSong(synth::ParseSong(text, score));
        } else {
            track = synth::MakeEffect(sound);
        }
        synth::WriteWav(out, track.samples, synth::kRate);
        return EXIT_SUCCESS;
    } catch (const std::exception& e) {
        // Errors thrown while parsing, rendering or writing end up here and become one line on
        // stderr.
        std::fprintf(stderr, "vantle_synth: %s\n", e.what());
        return EXIT_FAILURE;
    }
}
