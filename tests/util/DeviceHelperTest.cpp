/*
 * Runs the desktop device queries against a scratch folder instead of the real system files, then
 * the game-wide wrapper against a scripted helper. The first fixture builds machine id files,
 * network interface folders and an advertising id path, and hands them to each helper as its
 * sources. Making a second helper on the same sources plays the part of a later run of the game,
 * so what it returns must come from disk. The wrapper tests swap the global helper in and out
 * around each test.
 */
#include "engine/core/Log.h"
#include "util/DesktopDeviceHelper.h"
#include "util/GameUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A scratch folder standing in for /etc and /sys/class/net.
class FakeDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart and the counter keeps tests within
        // one process apart, so no test sees another's leftovers.
        static int serial = 0;
        root_ = fs::temp_directory_path() / ("vantle-device-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(root_ / "net");
        // Only the paths are set here. None of these files exists until a test writes it, so every
        // test starts from the case of missing files. The order of the list matters: the first
        // file is preferred.
        sources_.machineIdFiles = {root_ / "machine-id", root_ / "dbus-machine-id"};
        sources_.netClassDir = root_ / "net";
        sources_.advertisingIdFile = root_ / "advertising-id";
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Calling this again for the same name overwrites the three text files, which is how a test
    // changes an interface's state. The "device" folder is only ever added, so an interface once
    // made physical stays so.
    void AddInterface(const std::string& name, const std::string& address, const std::string& state, bool physical,
                      const std::string& type = "1") {
        fs::path dir = root_ / "net" / name;
        Write(dir / "address", address + "\n");
        Write(dir / "operstate", state + "\n");
        Write(dir / "type", type + "\n");
        if (physical) fs::create_directories(dir / "device");
    }

    fs::path root_;
    DesktopDeviceHelper::Sources sources_;
};

TEST_F(FakeDevice, DeviceIdIsDerivedFromTheMachineIdNotTheMachineIdItself) {
    const std::string machineId = "4c4c4544003957108052b4c04f384833";
    Write(root_ / "dbus-machine-id", machineId + "\n");  // the first file is missing: the second is used
    std::string id = DesktopDeviceHelper(sources_).GetDeviceId();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_NE(id, machineId);
    // A new helper is asked, so the match cannot come from a value remembered in the first object.
    EXPECT_EQ(DesktopDeviceHelper(sources_).GetDeviceId(), id) << "stable across runs";

    // The other file is still there, so a changed id also shows that "machine-id" wins when both
    // exist.
    Write(root_ / "machine-id", "00000000000000000000000000000001\n");
    EXPECT_NE(DesktopDeviceHelper(sources_).GetDeviceId(), id) << "another machine, another id";
}

TEST_F(FakeDevice, NoMachineIdGivesAnEmptyDeviceId) {
    engine::LogCapture capture;
    EXPECT_EQ(DesktopDeviceHelper(sources_).GetDeviceId(), "");
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning, "no machine id"), 1u);
}

TEST_F(FakeDevice, HardwareAddressSkipsLoopbackAndZeroAndPrefersPhysicalDevices) {
    AddInterface("lo", "00:00:00:00:00:00", "unknown", false, "772");
    // This one is up, has a non-zero address and is not called "lo", so only its type 772 marks it
    // as loopback.
    AddInterface("loop0", "02:42:00:00:00:01", "up", false, "772");
    AddInterface("br0", "02:42:ac:11:00:01", "up", false);
    AddInterface("dummy0", "00:00:00:00:00:00", "down", true);
    AddInterface("wlan0", "A4:5E:60:C1:22:7B", "down", true);
    DesktopDeviceHelper helper(sources_);
    // The wireless device is down while the bridge is up, yet it is chosen: being physical counts
    // for more than being up. The answer also comes back in lower case.
    EXPECT_EQ(helper.GetMacAddress(), "a4:5e:60:c1:22:7b");

    fs::remove_all(root_ / "net" / "wlan0");
    // The same helper is asked again after the folder changed, so the address must be read anew on
    // each call. "dummy0" is physical but its address is all zeros, so it still loses to the
    // bridge.
    EXPECT_EQ(helper.GetMacAddress(), "02:42:ac:11:00:01") << "a virtual device when there is nothing else";
    fs::remove_all(root_ / "net");
    // With the whole folder gone the answer is an empty text, not an exception.
    EXPECT_EQ(helper.GetMacAddress(), "");
}

TEST_F(FakeDevice, ReachableWhenANonLoopbackInterfaceIsUp) {
    DesktopDeviceHelper helper(sources_);
    AddInterface("lo", "00:00:00:00:00:00", "up", false, "772");
    AddInterface("eth0", "52:54:00:12:34:56", "down", true);
    // Loopback is up at this point, so it must not count as a connection.
    EXPECT_EQ(helper.GetNetworkReachability(), NetworkReachability::NotReachable);
    AddInterface("eth0", "52:54:00:12:34:56", "up", true);
    EXPECT_EQ(helper.GetNetworkReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(FakeDevice, AdvertisingIdIsMadeOnceAndKeptPrivately) {
    std::string id = DesktopDeviceHelper(sources_).GetAdvertisingId();
    ASSERT_EQ(id.size(), 36u);
    // The mask drops the file type and special bits; what remains must be exactly read and write
    // for the owner, with nothing for group or others.
    EXPECT_EQ(fs::status(sources_.advertisingIdFile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(DesktopDeviceHelper(sources_).GetAdvertisingId(), id) << "read back by the next run";

    engine::LogCapture capture;
    Write(sources_.advertisingIdFile, "not an id\n");
    DesktopDeviceHelper fresh(sources_);
    std::string replaced = fresh.GetAdvertisingId();
    EXPECT_EQ(replaced.size(), 36u);
    EXPECT_NE(replaced, id);
    // The second call must neither make another id nor warn again, which the count of one below
    // confirms.
    EXPECT_EQ(fresh.GetAdvertisingId(), replaced);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning, "advertising id file is damaged"), 1u);
    // A new helper gets the replacement too, so the damaged file was rewritten and not just passed
    // over in memory.
    EXPECT_EQ(DesktopDeviceHelper(sources_).GetAdvertisingId(), replaced);
}

TEST_F(FakeDevice, AdvertisingIdThatCannotBeStoredStaysTheSameForTheRun) {
    // The parent folder is never created, so writing the file fails and the id can live only in
    // the helper object.
    sources_.advertisingIdFile = root_ / "no-such-folder" / "advertising-id";
    engine::LogCapture capture;
    DesktopDeviceHelper helper(sources_);
    std::string id = helper.GetAdvertisingId();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(helper.GetAdvertisingId(), id);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning, "cannot store the advertising id"), 1u);
}

// A stand-in for the companion layer's device queries.
struct ScriptedHelper : DeviceHelper {
    std::string deviceId = "dev";
    NetworkReachability reach = NetworkReachability::NotReachable;
    // Makes only the hardware address query throw; the other queries go on answering.
    bool fail = false;
    std::string GetDeviceId() override { return deviceId; }
    std::string GetMacAddress() override {
        if (fail) throw std::runtime_error("helper gone");
        return "aa:bb:cc:dd:ee:ff";
    }
    std::string GetAdvertisingId() override { return "ad"; }
    NetworkReachability GetNetworkReachability() override { return reach; }
};

class GameUtilDevice : public ::testing::Test {
protected:
    void SetUp() override { GameUtil::SetDeviceHelper(helper_); }
    // The helper is global state, so it is taken out again or later tests would still talk to this
    // script.
    void TearDown() override { GameUtil::SetDeviceHelper(nullptr); }
    std::shared_ptr<ScriptedHelper> helper_ = std::make_shared<ScriptedHelper>();
};

TEST_F(GameUtilDevice, DeviceIdfaIsTheDeviceIdThenTheCurrentTicksAndNeverRepeats) {
    std::int64_t before = DateTime::UtcNow().ticks;
    std::string first = GameUtil::GetDeviceIdfa();
    std::string second = GameUtil::GetDeviceIdfa();
    std::int64_t after = DateTime::UtcNow().ticks;
    ASSERT_EQ(first.rfind("dev", 0), 0u);
    // The device id "dev" has three characters, so the ticks start at index 3.
    std::int64_t ticks = std::stoll(first.substr(3));
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, after + 1);
    EXPECT_NE(first, second);
    // Two calls may fall within one clock tick, so the second number has to be strictly greater
    // even if the clock has not moved.
    EXPECT_GT(std::stoll(second.substr(3)), ticks);
}

TEST_F(GameUtilDevice, QueriesGoThroughTheHelperAndFailuresAreSwallowed) {
    EXPECT_EQ(GameUtil::GetMacAddress(), "aa:bb:cc:dd:ee:ff");
    EXPECT_EQ(GameUtil::GetAdvertisingId(), "ad");
    helper_->fail = true;
    engine::LogCapture capture;
    // The exception becomes an empty text for the caller, and its message goes to the error log.
    EXPECT_EQ(GameUtil::GetMacAddress(), "");
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "error : helper gone"), 1u);

    const std::pair<NetworkReachability, bool> cases[] = {
        {NetworkReachability::NotReachable, false},
        {NetworkReachability::ReachableViaCarrierDataNetwork, true},
        {NetworkReachability::ReachableViaLocalAreaNetwork, true},
    };
    for (auto [reach, expected] : cases) {
        helper_->reach = reach;
        EXPECT_EQ(GameUtil::IsNetworkReachability(), expected) << int(reach);
    }
}

TEST(GameUtilDefaultDevice, DesktopHelperIsUsedWhenNoneIsSet) {
    GameUtil::SetDeviceHelper(nullptr);
    // Setting null does not leave the game without a helper; the cast checks the concrete type of
    // the one supplied in its place.
    EXPECT_NE(dynamic_cast<DesktopDeviceHelper*>(GameUtil::GetDeviceHelper().get()), nullptr);
}

}  // namespace
