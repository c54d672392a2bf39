// The merge's pulse and the vibration switch: a fresh install pulses the haptic device once per merge; a stored
// value other than 1 reads as off; off is stored and read back after a restart of the store and the switch; with
// the desktop's own device and no game controller a merge still plays and nothing fails.
#include "PuzzleTable.h"

#include "analytics/HapticDevice.h"
#include "analytics/ShakeUtils.h"
#include "config/SystemPrefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using puzzletest::FromRows;
using puzzletest::PuzzleTable;

// Counts the pulses it is given.
class CountingVibrator : public HapticDevice {
public:
    bool IsAvailable() override { return true; }
    void Pulse() override { ++pulses; }
    int pulses = 0;
};

// A pair of 3s in the top-left corner; nothing else pairs.
const puzzletest::Rows kOnePair{{
    {3, 3, 4, 2, 1},
    {2, 4, 1, 4, 2},
    {4, 2, 3, 1, 3},
    {2, 1, 2, 3, 4},
    {1, 3, 4, 2, 1},
}};

// One merge on a set position, played to its end.
void MergeOnce(PuzzleTable& table) {
    table.Arrange(FromRows(kOnePair));
    ASSERT_TRUE(table.Tap({0, 4}));
    ASSERT_TRUE(table.Tap({0, 4}));
    ASSERT_TRUE(table.Settle());
    ASSERT_EQ(table.NumberAt({0, 4}), 4) << "the two 3s merged";
}

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override { HapticDevice::Install(device_); }
    void TearDown() override { HapticDevice::Install(nullptr); }
    std::shared_ptr<CountingVibrator> device_ = std::make_shared<CountingVibrator>();
};

TEST_F(HapticsTest, TheStoredSwitchDecidesWhetherAMergePulses) {
    struct SwitchCase {
        const char* name;
        std::optional<int> stored;  // none: a fresh install
        bool on;
    };
    const SwitchCase cases[] = {
        {"a fresh install", std::nullopt, true},
        {"stored 1", 1, true},
        {"stored 0", 0, false},
        {"stored 2", 2, false},
    };
    for (const SwitchCase& c : cases) {
        PuzzleTable table;
        ASSERT_TRUE(table.IsOpen()) << c.name;
        table.StartGame();
        if (c.stored) SystemPrefs::Instance().SetInt(ShakeUtils::KEY_SHAKE_SWITCH, *c.stored);
        device_->pulses = 0;
        MergeOnce(table);
        ASSERT_NE(ShakeUtils::Existing(), nullptr) << c.name << ": the merge asked for its pulse";
        EXPECT_EQ(ShakeUtils::Existing()->IsEnable(), c.on) << c.name;
        EXPECT_EQ(device_->pulses, c.on ? 1 : 0) << c.name;
    }
}

TEST_F(HapticsTest, OffIsStoredAndStaysOffAfterARestart) {
    PuzzleTable table;
    ASSERT_TRUE(table.IsOpen());
    table.StartGame();
    ShakeUtils* shake = ShakeUtils::GetSingleton();
    ASSERT_NE(shake, nullptr);
    shake->SetIsEnable(false);
    EXPECT_EQ(SystemPrefs::Instance().GetInt(ShakeUtils::KEY_SHAKE_SWITCH, 1), 0);

    // A restart: the switch's object goes, the store is read again from disk, the switch is made anew.
    engine::Destroy(&shake->GetNode());
    table.Step();
    SystemPrefs::Instance().Reload();
    ASSERT_EQ(ShakeUtils::Existing(), nullptr);
    device_->pulses = 0;
    MergeOnce(table);
    ASSERT_NE(ShakeUtils::Existing(), nullptr);
    EXPECT_FALSE(ShakeUtils::Existing()->IsEnable());
    EXPECT_EQ(device_->pulses, 0);
}

TEST(HapticsDesktop, WithoutAGameControllerAMergeGoesOnAndNothingVibrates) {
    HapticDevice::Install(nullptr);  // the desktop's controller rumble
    PuzzleTable table;
    ASSERT_TRUE(table.IsOpen());
    EXPECT_FALSE(HapticDevice::Current().IsAvailable()) << "no controller is connected in a headless test";
    table.StartGame();
    MergeOnce(table);
    EXPECT_EQ(ShakeUtils::Existing()->PulseCount(), 1) << "the switch allowed the pulse";
    EXPECT_EQ(table.Log().Count("ShakeUtils ShakeSuccess"), 1u);
    EXPECT_TRUE(table.SettledBoardProblems().empty());
}

}  // namespace
