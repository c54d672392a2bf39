// Audio: clips play on the mixer with the dummy driver (once, looping, paused and resumed), one music track,
// sources built from templates, the real samples through the disk driver, and silent running without a device.
#include "EngineTestSupport.h"
#include "ResourceTestSupport.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/template/Instantiate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using enginetest::kDt;
using enginetest::TempResourceFolder;
using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::Resources;

// Sets an environment variable for the life of the object (the audio driver is chosen when the device opens).
class ScopedEnv {
public:
    // The old value is copied into a std::string before setenv runs, because the pointer from
    // getenv may no longer hold it once the environment changes.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts back the exact earlier state: a variable that was unset is removed again, not left as
    // an empty string. Guards on the same name nest, since locals end in reverse order: a test's
    // own driver gives way to the fixture's "dummy", and the fixture then restores what the
    // process started with.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Holds the caller's pointer, not a copy, and the destructor reads it again, so the name must
    // outlive the guard. The string literals used here do.
    const char* name_;
    // Empty means the variable did not exist, which differs from existing with an empty value.
    std::optional<std::string> old_;
};

// Waits in wall-clock time, which is what the mixer plays in. Engine time stands still meanwhile;
// it moves on with Step.
void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// GoogleTest builds the fixture before the test body, so the driver variable and both clips exist
// when the body creates its Engine. That engine is a local of the body and is gone before the
// folder is deleted and the variable restored.
struct AudioTest : ::testing::Test {
    AudioTest() {
        res.WriteWav("audio/merge", 0.12);
        res.WriteWav("audio/bgm", 0.5);
    }
    // Gives each source a node of its own, ready but not started. Calls with the same clip path
    // still return separate sources, which the channel and voice checks rely on.
    AudioSource* MakeSource(engine::Engine& engine, const char* clip, bool loop = false) {
        auto* source = engine.CreateNode("AudioSource")->AddComponent<AudioSource>();
        source->SetClip(Resources::Load<AudioClip>(clip));
        source->SetLoop(loop);
        return source;
    }
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    TempResourceFolder res;
};

TEST_F(AudioTest, ClipsAreMeasuredWhenLoaded) {
    auto clip = Resources::Load<AudioClip>("audio/merge");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "merge");
    EXPECT_NEAR(clip->Length(), 0.12, 0.001);
    // Has the RIFF and WAVE marks at the right offsets but no usable chunk after them, so the load
    // has to fail on content, not on a missing file.
    res.Write("audio/broken.wav", "RIFF0000WAVEjunk");
    engine::LogCapture log;
    EXPECT_EQ(Resources::Load<AudioClip>("audio/broken"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "audio clip \"audio/broken\" cannot be read"), 1u);
}

TEST_F(AudioTest, OneShotEndsAndLoopGoesOnWithTheDummyDriver) {
    engine::Engine engine;
    AudioSystem& audio = AudioSystem::Of(engine);
    ASSERT_TRUE(audio.HasDevice()) << "the dummy driver opens";
    AudioSource* once = MakeSource(engine, "audio/merge");
    AudioSource* looped = MakeSource(engine, "audio/merge", true);
    once->Play();
    looped->Play();
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    // Played() lists sounds in the order they started, so 0 is the single shot and 1 the loop. The
    // size is asserted first because the lines below index into it.
    ASSERT_EQ(audio.Played().size(), 2u);
    EXPECT_EQ(audio.Played()[0].clip, "merge");
    EXPECT_FALSE(audio.Played()[0].loop);
    EXPECT_TRUE(audio.Played()[1].loop);
    EXPECT_GE(audio.Played()[0].channel, 0);
    EXPECT_NE(audio.Played()[0].channel, audio.Played()[1].channel) << "each sound gets its own channel";

    Sleep(0.5);  // the mixer runs in real time, four times the clip's length
    // The sleep moved the mixer but not the engine; this step lets the engine run a frame before
    // the states are read.
    engine.Step(kDt);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_EQ(audio.VoiceCount(), 1u);

    // A finished channel taken by a newer sound does not bring the old one back.
    AudioSource* next = MakeSource(engine, "audio/merge", true);
    // Started after the single shot's channel came free. The checks below tell the three sources
    // apart: the old one stays ended, and stopping the loop leaves this one running.
    next->Play();
    EXPECT_FALSE(once->IsPlaying());
    looped->Stop();
    EXPECT_FALSE(looped->IsPlaying());
    EXPECT_TRUE(next->IsPlaying());
}

TEST_F(AudioTest, PauseHoldsTheSoundWhereItWas) {
    engine::Engine engine;
    AudioSource* source = MakeSource(engine, "audio/merge");
    source->Play();
    // Pausing right after the start leaves nearly all of the 0.12 s unplayed, so the 0.4 s wait
    // would outlast the clip three times over if the pause did not hold.
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    Sleep(0.4);
    engine.Step(kDt);
    EXPECT_TRUE(source->IsPaused()) << "a paused clip does not run out";
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    Sleep(0.4);
    engine.Step(kDt);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->IsPaused());
}

TEST_F(AudioTest, OneShotsOverlapAndStopWithTheirSource) {
    engine::Engine engine;
    AudioSource* source = MakeSource(engine, "audio/bgm", true);
    source->Play();
    source->PlayOneShot(Resources::Load<AudioClip>("audio/merge"), 0.5f);
    source->PlayOneShot(Resources::Load<AudioClip>("audio/merge"));
    AudioSystem& audio = AudioSystem::Of(engine);
    // One looping main voice plus two one-shots. Counted at once, before the 0.12 s one-shots can
    // run out.
    EXPECT_EQ(audio.VoiceCount(), 3u);
    source->Pause();
    EXPECT_EQ(audio.VoiceCount(), 3u) << "paused voices are kept";
    source->Stop();
    EXPECT_EQ(audio.VoiceCount(), 0u);
    EXPECT_FALSE(source->IsPlaying());

    source->Play();
    source->GetNode().SetActive(false);
    EXPECT_EQ(audio.VoiceCount(), 0u) << "deactivating the node stops its sounds";
    // Capturing starts after the node is deactivated, so the single warning counted belongs to the
    // refused Play.
    engine::LogCapture log;
    source->Play();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "cannot play"), 1u);
    EXPECT_EQ(audio.VoiceCount(), 0u);
}

TEST_F(AudioTest, MusicPlaysPausesResumesAndStops) {
    engine::Engine engine;
    AudioSystem& audio = AudioSystem::Of(engine);
    ASSERT_TRUE(audio.PlayMusic("audio/bgm"));
    EXPECT_TRUE(audio.IsMusicPlaying());
    ASSERT_NE(audio.MusicClip(), nullptr);
    EXPECT_EQ(audio.MusicClip()->Name(), "bgm");
    EXPECT_TRUE(audio.Played().back().music);
    audio.SetMusicVolume(0.0f);
    EXPECT_TRUE(audio.IsMusicPlaying()) << "at volume 0 the track keeps running";
    audio.PauseMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_TRUE(audio.IsMusicPaused());
    audio.ResumeMusic();
    EXPECT_TRUE(audio.IsMusicPlaying());
    // Longer than the 0.5 s track, so still playing means it went round at least once. PlayMusic
    // was called without a loop argument, so this also pins looping as its default.
    Sleep(0.8);
    EXPECT_TRUE(audio.IsMusicPlaying()) << "a looping track outlives its length";
    audio.StopMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_EQ(audio.MusicClip(), nullptr);
    EXPECT_FALSE(audio.PlayMusic("audio/none"));
}

// A long clip (the music) is streamed on the mixer's one music stream, not decoded onto a channel; a second
// stream (a long voice or the music track) takes the stream over and the first voice has ended.
TEST_F(AudioTest, LongClipsStreamOnTheOneMusicStream) {
    // Two seconds above the streaming threshold, so the clip stays on the long side if
    // kStreamSeconds is changed.
    res.WriteWav("audio/long", AudioSystem::kStreamSeconds + 2.0, 2000);
    engine::Engine engine;
    AudioSystem& audio = AudioSystem::Of(engine);
    ASSERT_TRUE(audio.HasDevice());
    AudioSource* first = MakeSource(engine, "audio/long", true);
    first->Play();
    ASSERT_EQ(audio.Played().size(), 1u);
    EXPECT_EQ(audio.Played()[0].channel, -1) << "no mixer channel: streamed";
    EXPECT_TRUE(first->IsPlaying());
    first->Pause();
    EXPECT_TRUE(first->IsPaused());
    first->UnPause();
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_FALSE(audio.IsMusicPlaying()) << "a streamed voice is no music track";

    AudioSource* second = MakeSource(engine, "audio/long", true);
    second->Play();
    EXPECT_FALSE(first->IsPlaying()) << "one stream: the newer voice has it";
    EXPECT_TRUE(second->IsPlaying());
    ASSERT_TRUE(audio.PlayMusic("audio/bgm"));
    EXPECT_FALSE(second->IsPlaying()) << "the music track takes the stream";
    EXPECT_TRUE(audio.IsMusicPlaying());
    // The handover also works the other way: a long voice started later takes the stream back from
    // the music track.
    second->Play();
    EXPECT_FALSE(audio.IsMusicPlaying());
    second->Stop();
    EXPECT_FALSE(second->IsPlaying());
    // Voices that lost the stream must not linger in the count, even though first was never
    // stopped by hand.
    EXPECT_EQ(audio.VoiceCount(), 0u);
}

TEST_F(AudioTest, SourcesComeFromTemplates) {
    engine::Engine engine;
    const nlohmann::json button = R"({"name": "Button", "components": [
        {"type": "AudioSource", "clip": "audio/merge", "volume": 0.8, "loop": true, "playOnAwake": true},
        {"type": "AudioSource", "clip": "audio/missing"}]})"_json;
    engine::LogCapture log;
    // No Step follows, so playOnAwake has to start the sound during instantiation. The second
    // component names a clip that does not exist: it is still created, with a null clip and one
    // warning.
    engine::Node* node = engine::Instantiate(engine::Template::FromJson(button, "View/Button"));
    auto sources = node->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_FLOAT_EQ(sources[0]->Volume(), 0.8f);
    EXPECT_TRUE(sources[0]->Loop());
    EXPECT_TRUE(sources[0]->IsPlaying()) << "playOnAwake";
    EXPECT_EQ(sources[1]->Clip(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "audio clip \"audio/missing\" not found"), 1u);
}

// Reads the disk driver's file: 16-bit samples; true when any is loud enough to be the test tone.
bool FileHasSound(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::int16_t sample = 0;
    // Ends at the first failed read, so an odd last byte is ignored and a file that cannot be
    // opened counts as silent. Samples are taken in the host's byte order.
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
        if (sample > 1000 || sample < -1000) return true;
    return false;
}

TEST_F(AudioTest, TheDiskDriverRecordsWhatPlayed) {
    const std::filesystem::path file = res.Root() / "mix.raw";
    // Overrides the fixture's "dummy" for this test and must be set before the Engine below opens
    // its device.
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
    struct Case {
        bool mute;
        bool heard;
    };
    // Both runs write to the same file, the audible one first. The muted run therefore has to
    // replace the earlier tone to pass, and the audible run shows that the recording works at all.
    for (const Case test : {Case{false, true}, Case{true, false}}) {
        {
            engine::Engine engine;
            AudioSource* source = MakeSource(engine, "audio/merge");
            source->SetMute(test.mute);
            source->Play();
            EXPECT_TRUE(source->IsPlaying()) << "a muted source still runs";
            Sleep(0.3);
        }  // the engine goes: the device closes and the file is complete
        EXPECT_EQ(FileHasSound(file), test.heard) << (test.mute ? "muted" : "audible");
    }
}

TEST_F(AudioTest, WithoutASoundDeviceEverythingCarriesOnSilently) {
    ScopedEnv none("SDL_AUDIODRIVER", "no-such-driver");
    // Starts before the engine is built, so a warning given while the device is being opened is
    // counted too.
    engine::LogCapture log;
    engine::Engine engine;
    AudioSystem& audio = AudioSystem::Of(engine);
    EXPECT_FALSE(audio.HasDevice());
    AudioSource* once = MakeSource(engine, "audio/merge");
    AudioSource* looped = MakeSource(engine, "audio/merge", true);
    once->Play();
    looped->Play();
    // Looping is switched off so that the 0.5 s track can be seen to end by engine time alone.
    EXPECT_TRUE(audio.PlayMusic("audio/bgm", false));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no sound device"), 1u) << "one warning, however much plays";
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u);
    ASSERT_EQ(audio.Played().size(), 3u);
    EXPECT_EQ(audio.Played()[0].channel, -1);

    EXPECT_TRUE(once->IsPlaying());
    EXPECT_TRUE(audio.IsMusicPlaying());
    once->Pause();
    for (int i = 0; i < 15; ++i) engine.Step(kDt);  // 0.25 s of engine time, longer than the clip
    EXPECT_TRUE(once->IsPaused()) << "paused silently, it waits";
    once->UnPause();
    EXPECT_TRUE(once->IsPlaying());
    // Another 0.5 s of engine time. The resumed clip needs at most 0.12 s of it, about 8 steps;
    // the music was never paused and has now had 45 steps, 0.75 s, against its 0.5 s length.
    for (int i = 0; i < 30; ++i) engine.Step(kDt);
    EXPECT_FALSE(once->IsPlaying()) << "a silent clip ends when its length has passed";
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_FALSE(audio.IsMusicPlaying()) << "a track played once ends too";
}

}  // namespace
