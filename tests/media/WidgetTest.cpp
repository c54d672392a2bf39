// The settings switches (stored values, shown state, the vibration pulse) and the merge burst.
#include "MediaTestSupport.h"

#include "analytics/HapticDevice.h"
#include "analytics/ShakeUtils.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "media/AudioManager.h"
#include "media/AutoToggle.h"
#include "media/EffectManager.h"
#include "media/SetThemeColor.h"
#include "media/StatuImage.h"
#include "util/Tool.h"

namespace {

// `button`, `open` and `close` refer to the switch made last, so a second MakeToggle call replaces
// them.
class AutoToggleTest : public mediatest::MediaTest {
protected:
    AutoToggle* MakeToggle(AutoToggle::Type type) {
        engine::Node* node = Engine().CreateNode("Switch");
        button = node->AddComponent<engine::Button>();
        open = node->CreateChild("On");
        close = node->CreateChild("Off");
        auto* toggle = node->AddComponent<AutoToggle>();
        // The type and both objects must be set before the frame below, since that is when the
        // switch reads its stored setting and shows it.
        toggle->type = type;
        toggle->openGo = engine::HandleOf(open);
        toggle->closeGo = engine::HandleOf(close);
        Host().RunFrames(1);  // Start
        return toggle;
    }
    engine::Button* button = nullptr;
    engine::Node* open = nullptr;
    engine::Node* close = nullptr;
};

// Presses each kind of switch twice. The stored value and the two objects must change together,
// and the second press must bring back the starting state.
TEST_F(AutoToggleTest, AClickFlipsTheStoredSettingAndWhatIsShown) {
    struct Case {
        AutoToggle::Type type;
        std::function<bool()> muted;
    };
    // The four settings don't share a store or a meaning. The two sound keys hold 1 when muted,
    // whereas `KEY_SHAKE_SWITCH` holds 1 when vibration is on, so its check looks for 0. For Push,
    // `enable_push` is expected to be true while the Off object shows.
    const Case cases[] = {
        {AutoToggle::Type::SoundEffect,
         [] { return SaveFileStore::Instance().Get<std::int32_t>("sound_effect", 0) == 1; }},
        {AutoToggle::Type::Music, [] { return SaveFileStore::Instance().Get<std::int32_t>("sound_music", 0) == 1; }},
        {AutoToggle::Type::Shock, [] { return SystemPrefs::Instance().GetInt("KEY_SHAKE_SWITCH", 1) == 0; }},
        {AutoToggle::Type::Push, [] { return SaveFileStore::Instance().Get<bool>("enable_push", false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        MakeToggle(c.type);
        // Relies on the fixture's fresh state: with nothing stored yet, each setting takes its
        // default and the On object shows.
        EXPECT_FALSE(c.muted());
        EXPECT_TRUE(open->ActiveSelf());
        EXPECT_FALSE(close->ActiveSelf());
        ASSERT_TRUE(button->Press());
        EXPECT_TRUE(c.muted());
        EXPECT_FALSE(open->ActiveSelf());
        EXPECT_TRUE(close->ActiveSelf());
        ASSERT_TRUE(button->Press());
        EXPECT_FALSE(c.muted());
        EXPECT_TRUE(open->ActiveSelf());
    }
}

// The setting is stored before the switch exists and nobody clicks, so what is shown can only come
// from reading the store at the start.
TEST_F(AutoToggleTest, ShowsTheStoredStateWhenItStarts) {
    corvan::AudioManager::SetIsMusicMuted(true);
    MakeToggle(AutoToggle::Type::Music);
    EXPECT_FALSE(open->ActiveSelf());
    EXPECT_TRUE(close->ActiveSelf());
}

// What the vibration switch gives the device.
class CountingHaptics : public HapticDevice {
public:
    // Reports a device as present, so pulses can be counted on a machine that has none.
    bool IsAvailable() override { return true; }
    void Pulse() override { ++pulses; }
    int pulses = 0;
};

// Vibration is on by default, so the first Toggle switches it off and the second on. Pulses are
// counted both in ShakeUtils and in the device, to show that the request really reaches the
// hardware layer.
TEST_F(AutoToggleTest, SwitchingVibrationOnPulsesOnceAndOffDoesNot) {
    auto device = std::make_shared<CountingHaptics>();
    HapticDevice::Install(device);
    AutoToggle* toggle = MakeToggle(AutoToggle::Type::Shock);
    ShakeUtils* shake = ShakeUtils::GetSingleton();
    ASSERT_NE(shake, nullptr);
    toggle->Toggle();  // off
    EXPECT_FALSE(shake->IsEnable());
    EXPECT_EQ(shake->PulseCount(), 0);
    EXPECT_EQ(device->pulses, 0);
    toggle->Toggle();  // on
    EXPECT_TRUE(shake->IsEnable());
    EXPECT_EQ(shake->PulseCount(), 1);
    EXPECT_EQ(device->pulses, 1) << "the device itself confirms";
    // The installed device is shared by the whole program, so it is taken out again before other
    // tests run.
    HapticDevice::Install(nullptr);
}

// Sets up the smallest scene a burst needs: a root, and an inactive effect whose particle system
// sits on a child node. The manager therefore has to look below the effect node to find it.
class EffectManagerTest : public mediatest::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        effects = EffectManager::Instance();
        root = Engine().CreateNode("EffectRoot");
        effect = Engine().CreateNode("Effect");
        particles = effect->CreateChild("Burst")->AddComponent<engine::ParticleSystem>();
        effect->SetActive(false);
        effects->m_EffectRoot = engine::HandleOf(root);
        effects->m_Effect = engine::HandleOf(effect);
    }
    EffectManager* effects = nullptr;
    engine::Node* root = nullptr;
    engine::Node* effect = nullptr;
    engine::ParticleSystem* particles = nullptr;
};

// The table has 11 colours, and the index wraps in both directions: 11 gives entry 0, 13 gives
// entry 2 and -1 gives the last, entry 10. A plain `%` would leave -1 negative, outside the table.
TEST_F(EffectManagerTest, TheColourIndexWrapsAroundTheTable) {
    EXPECT_EQ(EffectManager::ColorFor(0), "#FFD522FF");
    EXPECT_EQ(EffectManager::ColorFor(10), "#98E837FF");
    EXPECT_EQ(EffectManager::ColorFor(11), "#FFD522FF");
    EXPECT_EQ(EffectManager::ColorFor(13), "#14AAFFFF");
    EXPECT_EQ(EffectManager::ColorFor(-1), "#98E837FF");
    effects->PlayEffect({100.0f, 200.0f, 0.0f}, 13);
    EXPECT_EQ(particles->StartColor(), tool::HexcolorTofloat("#14AAFFFF"));
    EXPECT_TRUE(effect->ActiveSelf());
    // The effect was created apart from the root, so playing it must also have moved it there.
    EXPECT_EQ(effect->Parent(), root);
    EXPECT_TRUE(particles->IsPlaying());
}

// Bursts start at 0 s and 0.5 s, each lasting one second. At 1.3 s the first is over, but its end
// must not hide the effect the second still uses; at 1.6 s the second is over too and the effect
// is hidden.
TEST_F(EffectManagerTest, ASecondBurstMovesTheEffectAndKeepsItForAnotherSecond) {
    effects->PlayEffect({100.0f, 200.0f, 0.0f}, 0);
    Host().RunFor(0.5);
    effects->PlayEffect({300.0f, 400.0f, 0.0f}, 1);
    EXPECT_EQ(particles->StartColor(), tool::HexcolorTofloat("#FF5181FF"));
    const engine::Vector2 at = engine::RectLayout::WorldPosition(*effect);
    EXPECT_NEAR(at.x, 300.0f, 0.01f);
    EXPECT_NEAR(at.y, 400.0f, 0.01f);
    Host().RunFor(0.8);  // past the first burst's end
    EXPECT_TRUE(effect->ActiveSelf());
    Host().RunFor(0.3);
    EXPECT_FALSE(effect->ActiveSelf());
    // Both plays stay listed, although they shared one effect node.
    ASSERT_EQ(effects->Effects().size(), 2u);
}

// The effect node is replaced by one without particles. The play must pass without a crash and is
// still added to the list.
TEST_F(EffectManagerTest, WithoutAParticleSystemNothingShows) {
    effects->m_Effect = engine::HandleOf(Engine().CreateNode("Empty"));
    effects->PlayEffect({0.0f, 0.0f, 0.0f}, 3);
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_EQ(effects->Effects().size(), 1u) << "still kept as asked";
}

// Checked on both sides of the two seconds: still shown at 1.9 s, hidden at 2.1 s.
TEST_F(EffectManagerTest, FireworksShowForTwoSeconds) {
    engine::Node* fire = Engine().CreateNode("Fire");
    fire->SetActive(false);
    effects->m_FireEffect = engine::HandleOf(fire);
    effects->PlayFireworksDisplay();
    EXPECT_TRUE(fire->ActiveSelf());
    Host().RunFor(1.9);
    EXPECT_TRUE(fire->ActiveSelf());
    Host().RunFor(0.2);
    EXPECT_FALSE(fire->ActiveSelf());
}

}  // namespace

namespace {

// A sprite with nothing but a name, which is what the lookup goes by. Each call makes a separate
// object, so two sprites of one name can be told apart by pointer.
std::shared_ptr<const engine::Sprite> Named(const char* name) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = name;
    return sprite;
}

class PictureStates : public mediatest::MediaTest {};

// An unknown name clears the override instead of keeping the last sprite. Greying is separate: it
// changes the material, not the sprite.
TEST_F(PictureStates, TheStateImageShowsTheSpriteOfTheNameOrNone) {
    engine::Node* node = Engine().CreateNode("State");
    auto* image = node->AddComponent<engine::Image>();
    auto* states = node->AddComponent<StatuImage>();
    states->Sprites = {Named("lock"), Named("open"), Named("open")};
    states->SetSprite("open");
    ASSERT_NE(image->OverrideSprite(), nullptr);
    EXPECT_EQ(image->OverrideSprite(), states->Sprites[1]) << "the first of that name";
    states->SetSprite("gone");
    EXPECT_EQ(image->OverrideSprite(), nullptr);
    states->SetGray(true);
    EXPECT_EQ(image->GetMaterial(), engine::MaterialKind::Grey);
    states->SetGray(false);
    EXPECT_EQ(image->GetMaterial(), engine::MaterialKind::Normal);
}

// This switch has its own key, `Sfx`, in the preferences, where off is 0. Turning it off must
// leave the audio manager's effects switch as it was.
TEST_F(PictureStates, TheSfxSwitchIsStoredApartFromTheEffectsSwitch) {
    engine::Node* node = Engine().CreateNode("Sfx");
    auto* image = node->AddComponent<engine::Image>();
    auto* sfx = node->AddComponent<SfxButton>();
    sfx->icon = engine::HandleOf(image);
    sfx->sfxOn.sprite = Named("on");
    sfx->sfxOff.sprite = Named("off");
    Host().RunFrames(1);
    EXPECT_EQ(image->GetSprite(), sfx->sfxOn.sprite) << "on by default";
    sfx->ChangeState();
    EXPECT_EQ(image->GetSprite(), sfx->sfxOff.sprite);
    SystemPrefs::Instance().Reload();  // what reached the disk
    // The default of -1 shows that the 0 was really stored and isn't just a missing key.
    EXPECT_EQ(SystemPrefs::Instance().GetInt("Sfx", -1), 0);
    EXPECT_FALSE(corvan::AudioManager::IsMuted());
}

}  // namespace

namespace {

class ThemeColours : public mediatest::MediaTest {};

// Text and Empty each have one colour and ignore the index; Label picks from a list. With two
// labels, index 7 is held to 1 and index -3 to 0, so a theme with fewer labels than a scene
// expects still gives a colour.
TEST_F(ThemeColours, TheGraphicTakesItsEntryOfTheTheme) {
    ThemePreset theme;
    // Every entry gets a different colour, so taking the wrong one can't pass unnoticed.
    theme.textColor = engine::Color{1, 0, 0, 1};
    theme.emptyColor = engine::Color{0, 0, 1, 1};
    theme.labelColors = {engine::Color{0, 1, 0, 1}, engine::Color{1, 1, 0, 1}};
    engine::Node* node = Engine().CreateNode("Label");
    auto* image = node->AddComponent<engine::Image>();
    auto* colour = node->AddComponent<SetThemeColor>();
    struct Case {
        SetThemeColor::ColorType type;
        int index;
        engine::Color expected;
    };
    const Case cases[] = {
        {SetThemeColor::ColorType::Text, 0, theme.textColor},
        {SetThemeColor::ColorType::Empty, 0, theme.emptyColor},
        {SetThemeColor::ColorType::Label, 1, theme.labelColors[1]},
        {SetThemeColor::ColorType::Label, 7, theme.labelColors[1]},  // clamped
        {SetThemeColor::ColorType::Label, -3, theme.labelColors[0]},
    };
    for (const Case& c : cases) {
        colour->colorType = c.type;
        colour->index = c.index;
        EXPECT_TRUE(colour->UpdateColor(theme));
        EXPECT_EQ(image->GetColor(), c.expected) << static_cast<int>(c.type) << " " << c.index;
    }
    engine::LogCapture log;
    // A value outside the known types must return false, log one error and leave the image alone.
    // It keeps the colour of the last row above, the first label.
    colour->colorType = static_cast<SetThemeColor::ColorType>(9);
    EXPECT_FALSE(colour->UpdateColor(theme));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "out of range"), 1u);
    EXPECT_EQ(image->GetColor(), theme.labelColors[0]) << "kept";
}

}  // namespace
