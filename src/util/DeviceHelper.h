#pragma once
// The device queries the game makes through the companion layer: identity and network state.
// GameUtil reaches them through one replaceable helper (desktop: DesktopDeviceHelper).

#include <string>

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// Implementations are called from any thread and must be safe for it. Failures answer "" (or NotReachable).
class DeviceHelper {
public:
    virtual ~DeviceHelper() = default;
    // A stable id of this device for this game; "" when there is none.
    virtual std::string GetDeviceId() = 0;
    // The hardware address, "aa:bb:cc:dd:ee:ff"; "" when it cannot be read.
    virtual std::string GetMacAddress() = 0;
    // The advertising id, a UUID; "" when the device has none.
    virtual std::string GetAdvertisingId() = 0;
    virtual NetworkReachability GetNetworkReachability() = 0;
};
