#pragma once
// The device queries on a Linux desktop.
//   device id          derived from the machine id (/etc/machine-id), never the machine id itself
//   hardware address   the first non-loopback, non-zero address under /sys/class/net, physical devices first
//   advertising id     a UUID made once and kept in the config folder ("advertising-id", mode 0600)
//   reachability       local-area network when a non-loopback interface is up

#include "util/DeviceHelper.h"

#include <filesystem>
#include <mutex>
#include <vector>

class DesktopDeviceHelper : public DeviceHelper {
public:
    // Where the answers come from; tests point these at a folder of their own.
    struct Sources {
        std::vector<std::filesystem::path> machineIdFiles{"/etc/machine-id", "/var/lib/dbus/machine-id"};
        std::filesystem::path netClassDir = "/sys/class/net";
        // Empty: engine::Paths::ConfigDir() / "advertising-id", looked up on first use.
        std::filesystem::path advertisingIdFile;
    };

    DesktopDeviceHelper();
    explicit DesktopDeviceHelper(Sources sources);

    std::string GetDeviceId() override;
    std::string GetMacAddress() override;
    std::string GetAdvertisingId() override;
    NetworkReachability GetNetworkReachability() override;

private:
    struct Interface;
    std::vector<Interface> ReadInterfaces() const;

    Sources sources_;
    std::mutex mutex_;
    bool deviceIdRead_ = false;
    std::string deviceId_;
    std::string advertisingId_;
};
