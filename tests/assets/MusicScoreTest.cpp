// The music score: what it reads, what it refuses, and that the rendered loop has no seam.

#include "synth/Song.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

TEST(MusicScore, ReadsTempoChordsAndMelody) {
    const synth::Song song = synth::ParseSong(
        "# a comment\n"
        "tempo 120\n"
        "beats 3\n"
        "bar F#m7 : C#5/1 -/0.5 A4/1.5   # trailing comment\n"
        "bar Bbmaj7 : Bb4/3\n",
        "score.txt");
    // Each bar's notes must fill its three beats: 1 + 0.5 + 1.5 in the first, a single 3 in the
    // second.
    EXPECT_DOUBLE_EQ(song.tempo, 120);
    EXPECT_EQ(song.beatsPerBar, 3);
    ASSERT_EQ(song.bars.size(), 2u);
    EXPECT_EQ(song.bars[0].root, 54);  // F#3
    EXPECT_EQ(song.bars[0].intervals, (std::vector<int>{0, 3, 7, 10}));
    ASSERT_EQ(song.bars[0].melody.size(), 3u);
    EXPECT_EQ(song.bars[0].melody[0].midi, 73);  // C#5
    // A rest stays in the melody as an entry of its own, with -1 in place of a pitch.
    EXPECT_EQ(song.bars[0].melody[1].midi, -1);  // rest
    EXPECT_DOUBLE_EQ(song.bars[0].melody[2].beat, 1.5);
    EXPECT_EQ(song.bars[1].root, 58);  // Bb3
    EXPECT_EQ(song.bars[1].melody[0].midi, 70);
    // Two bars of 3 beats are 6 beats, each half a second long at tempo 120.
    EXPECT_DOUBLE_EQ(song.Seconds(), 3.0);
}

TEST(MusicScore, RefusesMistakesWithTheLine) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    // With no beats line a bar has four beats, so the three in the first row are refused. The last
    // row has no faulty statement; it fails because the score ends without a bar.
    const Case cases[] = {
        {"bar C : C5/1 D5/1 E5/1", "score.txt:1: the bar's notes last 3"},
        {"tempo 80\nbar Cx7 : C5/4", "score.txt:2: unknown chord quality 'x7'"},
        {"bar C : H5/4", "not a note: 'H5'"},
        {"bar C : C5/0", "not a positive number"},
        {"bar C C5/4", "want 'bar CHORD : NOTE/BEATS"},
        {"bar C : C5", "want NOTE/BEATS"},
        {"volume 3", "unknown statement 'volume'"},
        {"tempo 80\n", "has no bars"},
    };
    for (const Case& c : cases) {
        try {
            (void)synth::ParseSong(c.text, "score.txt");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << "score: " << c.text << "\nexpected to contain: " << c.fragment << "\ngot: " << e.what();
        }
    }
}

// A note held over the last bar line must ring on at the start of the loop, not be cut off.
TEST(MusicScore, RenderedLoopWrapsItsEndIntoItsStart) {
    // The only note starts on beat 3, 1.5 seconds in, and lasts to the bar line, so whatever rings
    // on has to land at the start.
    const synth::Song song = synth::ParseSong("tempo 120\nbar C : -/3 C5/1\n", "score.txt");
    const synth::Track track = synth::RenderSong(song);
    // Four beats at tempo 120 take 2 seconds; the ringing must not lengthen the track.
    ASSERT_EQ(track.samples.size(), static_cast<std::size_t>(2 * synth::kRate));
    const std::size_t n = track.samples.size();
    const float jump = std::abs(track.samples[0] - track.samples[n - 1]);
    float steepest = 0;
    // The steps between the last 200 samples show how fast the wave normally moves there. When
    // looped, the last sample is followed by the first, so that step is held to the same scale.
    for (std::size_t i = n - 200; i + 1 < n; ++i) {
        steepest = std::max(steepest, std::abs(track.samples[i + 1] - track.samples[i]));
    }
    // The small constant leaves room for rounding when the end is almost silent and `steepest` is
    // near 0.
    EXPECT_LE(jump, 2 * steepest + 1e-4f) << "the loop clicks where it wraps";
}

}  // namespace
