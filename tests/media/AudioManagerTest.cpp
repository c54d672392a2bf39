// The audio manager: effects and the music through the engine's audio (dummy driver), the two switches, the
// music held while an ad video plays, and missing clips.
#include "MediaTestSupport.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Node.h"
#include "media/AudioManager.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include <algorithm>

namespace {

using corvan::AudioManager;
using corvan::eAudioId;

// Counts the starts of a clip in the audio system's play history. Records carry the bare name,
// `merge`, not the `audio/merge` path the clip is loaded from.
std::size_t PlayedCount(const std::string& clip) {
    const auto& played = engine::AudioSystem::Current()->Played();
    return static_cast<std::size_t>(
        std::count_if(played.begin(), played.end(), [&clip](const auto& record) { return record.clip == clip; }));
}

class AudioManagerTest : public mediatest::MediaTest {};

// The first Instance() call is enough to start the track: the test never asks for it. The source
// sits on a child node of its own, below the manager's node.
TEST_F(AudioManagerTest, MusicLoopsFromCreationAtFullVolume) {
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    engine::AudioSource* music = audio->MusicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->Loop());
    EXPECT_FLOAT_EQ(music->Volume(), AudioManager::MAX_MUSIC_VOL);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->GetNode().Name(), "AudioSource");
    EXPECT_EQ(music->GetNode().Parent(), &audio->GetNode());
    EXPECT_EQ(PlayedCount("bgm"), 1u);
    EXPECT_TRUE(audio->Requests().empty()) << "the music's own start is no request";
}

// The clip written by the fixture lasts 0.2 s, so with two seconds of grace its source should go
// about 2.2 s after the play. The checks stand on either side of that, at 2.0 s and 2.3 s.
TEST_F(AudioManagerTest, AnEffectPlaysOnItsOwnSourceAndGoesTwoSecondsAfterItEnds) {
    engine::LogCapture log;
    AudioManager* audio = AudioManager::Instance();
    engine::AudioSource* first = audio->Play(eAudioId::merge, false, true);
    engine::AudioSource* second = audio->Play(eAudioId::merge, false, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "overlapping effects play together";
    EXPECT_FLOAT_EQ(first->Volume(), AudioManager::MAX_MUSIC_VOL);
    EXPECT_FALSE(first->Loop());
    EXPECT_EQ(PlayedCount("merge"), 2u);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "play audio merge"), 2u) << "one line a play";
    ASSERT_EQ(audio->Requests().size(), 2u);
    EXPECT_EQ(audio->Requests()[0].id, eAudioId::merge);

    // The handle gives null once the source is destroyed. The raw pointer `first` would dangle by
    // then and must not be used after the waits.
    const engine::Handle<engine::AudioSource> handle(first);
    Host().RunFor(2.0);  // the clip lasts 0.2 s
    EXPECT_NE(handle.Get(), nullptr);
    Host().RunFor(0.3);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_NE(audio->MusicSource(), nullptr) << "the looping track stays";
}

// The effects switch decides whether Play returns a source at all, while the music switch only
// sets a volume: the track must be playing in every row, even at 0.
TEST_F(AudioManagerTest, MutedEffectsAreSilentButTheMusicRuns) {
    struct Case {
        bool effectsMuted;
        bool musicMuted;
        bool isCheckMuted;
        bool sounds;
        float musicVolume;
    };
    // In the third row the effects are muted, but `isCheckMuted` is false, so the effect still
    // sounds. The last two rows mute the music, and its volume falls from 0.8 to 0 whatever the
    // effects do.
    const Case cases[] = {
        {false, false, true, true, 0.8f},
        {true, false, true, false, 0.8f},
        {true, false, false, true, 0.8f},  // asked to ignore the switch
        {true, true, true, false, 0.0f},
        {false, true, true, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effects muted " << c.effectsMuted << ", music muted " << c.musicMuted
                                        << ", checked " << c.isCheckMuted);
        AudioManager::SetIsMuted(c.effectsMuted);
        AudioManager::SetIsMusicMuted(c.musicMuted);
        AudioManager* audio = AudioManager::Instance();
        // The history keeps the plays of the earlier rows, so each row compares with the count
        // just before its own play.
        const std::size_t before = PlayedCount("audio_btn");
        engine::AudioSource* source = audio->Play(eAudioId::audio_btn, false, c.isCheckMuted);
        EXPECT_EQ(source != nullptr, c.sounds);
        EXPECT_EQ(PlayedCount("audio_btn"), before + (c.sounds ? 1u : 0u));
        ASSERT_NE(audio->MusicSource(), nullptr);
        EXPECT_TRUE(audio->MusicSource()->IsPlaying());
        EXPECT_FLOAT_EQ(audio->MusicSource()->Volume(), c.musicVolume);
    }
}

TEST_F(AudioManagerTest, SwitchesAreStoredUnderTheirKeys) {
    AudioManager::SetIsMuted(true);
    AudioManager::SetIsMusicMuted(true);
    // The default of -1 tells a key that was never written from a stored 0. That matters below,
    // where unmuting must write 0.
    EXPECT_EQ(SaveFileStore::Instance().Get<std::int32_t>("sound_effect", -1), 1);
    EXPECT_EQ(SaveFileStore::Instance().Get<std::int32_t>("sound_music", -1), 1);
    AudioManager::SetIsMuted(false);
    EXPECT_EQ(SaveFileStore::Instance().Get<std::int32_t>("sound_effect", -1), 0);
    EXPECT_FALSE(AudioManager::IsMuted());
    EXPECT_TRUE(AudioManager::IsMusicMuted());
}

// Two things act on the music volume: the stored switch, and a view's SetMusicVolume request. The
// switch wins, so a request for sound while the music is muted leaves the volume at 0.
TEST_F(AudioManagerTest, MutingMusicDropsTheVolumeWithoutRestartingTheTrack) {
    AudioManager* audio = AudioManager::Instance();
    engine::AudioSource* music = audio->MusicSource();
    Host().RunFor(0.5);
    AudioManager::SetIsMusicMuted(true);
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    EXPECT_TRUE(music->IsPlaying());
    AudioManager::SetIsMusicMuted(false);
    EXPECT_FLOAT_EQ(music->Volume(), AudioManager::MAX_MUSIC_VOL);
    // The same source with a single recorded start proves that only the volume moved and the track
    // kept its place.
    EXPECT_EQ(audio->MusicSource(), music);
    EXPECT_EQ(PlayedCount("bgm"), 1u) << "not started again";

    // A view's request for silence and back, under the switch.
    audio->SetMusicVolume(false);
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    AudioManager::SetIsMusicMuted(true);
    audio->SetMusicVolume(true);
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f) << "muted music stays silent";
    AudioManager::SetIsMusicMuted(false);
    audio->SetMusicVolume(true);
    EXPECT_FLOAT_EQ(music->Volume(), AudioManager::MAX_MUSIC_VOL);
}

// The message's flag is true while the video runs and false when it ends. A payload of another
// type must change nothing, so the music is still paused after the string is sent.
TEST_F(AudioManagerTest, AnAdVideoPausesTheMusicAndItsEndResumesIt) {
    AudioManager* audio = AudioManager::Instance();
    engine::AudioSource* music = audio->MusicSource();
    UI::Message::Send(UI::MsgType::ADS_WATCH_CHANGE, true);
    EXPECT_TRUE(music->IsPaused());
    EXPECT_FALSE(music->IsPlaying());
    UI::Message::Send(UI::MsgType::ADS_WATCH_CHANGE, std::string("not a flag"));  // ignored
    EXPECT_TRUE(music->IsPaused());
    UI::Message::Send(UI::MsgType::ADS_WATCH_CHANGE, false);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(PlayedCount("bgm"), 1u) << "resumed, not restarted";
}

TEST_F(AudioManagerTest, TheManagerStopsListeningWhenDestroyed) {
    AudioManager* audio = AudioManager::Instance();
    // Other objects may listen to this message too, so the test expects the count to fall by one,
    // not to reach zero.
    const std::size_t listening = UI::Message::ListenerCount(UI::MsgType::ADS_WATCH_CHANGE);
    EXPECT_GE(listening, 1u);
    engine::Destroy(&audio->GetNode());
    // The frame gives the destruction time to take effect before the listeners are counted.
    // `audio` must not be used from here on.
    Host().RunFrames(1);
    EXPECT_EQ(UI::Message::ListenerCount(UI::MsgType::ADS_WATCH_CHANGE), listening - 1);
    UI::Message::Send(UI::MsgType::ADS_WATCH_CHANGE, true);  // nobody left to pause: no crash
}

// The fixture writes no `select` clip, so the first play fails with a null source and one error.
// The file is then added while the game runs, and the second play must find it: a failed lookup
// isn't remembered.
TEST_F(AudioManagerTest, AMissingClipIsLoggedAndLookedUpAgainNextTime) {
    engine::LogCapture log;
    AudioManager* audio = AudioManager::Instance();
    EXPECT_EQ(audio->Play(eAudioId::select, false, true), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "load audioclip failured:audio/select"), 1u);
    mediatest::WriteWav(ResRoot(), "audio/select", 0.1);
    EXPECT_NE(audio->Play(eAudioId::select, false, true), nullptr);
    EXPECT_EQ(PlayedCount("select"), 1u);
}

// A looping source doesn't end by itself, so here it can go only through Stop. It pauses at once
// but still exists at 0.05 s, and is gone by 0.15 s, past the tenth of a second.
TEST_F(AudioManagerTest, StopPausesAndRemovesTheSourceATenthLater) {
    AudioManager* audio = AudioManager::Instance();
    engine::AudioSource* loop = audio->Play(eAudioId::merge, true, true);
    ASSERT_NE(loop, nullptr);
    const engine::Handle<engine::AudioSource> handle(loop);
    AudioManager::Stop(loop);
    EXPECT_TRUE(loop->IsPaused());
    Host().RunFor(0.05);
    EXPECT_NE(handle.Get(), nullptr);
    Host().RunFor(0.1);
    EXPECT_EQ(handle.Get(), nullptr);
    // Stopping a null source must be harmless, since Play returns null for a muted or missing
    // effect.
    AudioManager::Stop(nullptr);
}

// Needs no host: the path is built from the id alone. It has no extension; the fixture's WriteWav
// adds `.wav` to the same path when it makes the file.
TEST(AudioPath, IsTheRootAndTheIdsName) {
    EXPECT_EQ(AudioManager::GetAudioPath(eAudioId::merge), "audio/merge");
    EXPECT_EQ(AudioManager::GetAudioPath(eAudioId::newrecordend), "audio/newrecordend");
    EXPECT_EQ(AudioManager::GetAudioPath(eAudioId::audio_btn), "audio/audio_btn");
}

}  // namespace
