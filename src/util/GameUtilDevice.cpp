/*
 * Makes random UUIDs and answers the device queries through one shared helper. Each query takes
 * its own reference to the helper under the slot's lock, then calls it with the lock released and
 * inside TryCatchAction, so a helper that throws yields an empty string or NotReachable.
 */
#include "util/GameUtil.h"

#include "util/DesktopDeviceHelper.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <sys/random.h>

namespace {

struct HelperSlot {
    std::mutex mutex;
    std::shared_ptr<DeviceHelper> helper;
};

HelperSlot& Slot() {
    static HelperSlot* slot = new HelperSlot;  // outlives every caller, even at exit
    return *slot;
}

// getrandom may deliver fewer bytes than asked, so the loop continues from where it stopped. An
// error ends it, and random_device supplies only the bytes still lacking.
void RandomBytes(unsigned char* bytes, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        ssize_t got = ::getrandom(bytes + filled, count - filled, 0);
        if (got <= 0) break;
        filled += std::size_t(got);
    }
    if (filled < count) {  // no getrandom: the library's device source
        std::random_device device;
        for (; filled < count; ++filled) bytes[filled] = static_cast<unsigned char>(device());
    }
}

}  // namespace

std::string GameUtil::GetUUID() {
    unsigned char bytes[16];
    RandomBytes(bytes, sizeof bytes);
    // The masks keep the random low bits and fix the high ones: 0xff becomes 0x4f here and 0xbf in
    // byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // variant 1
    // 32 hex digits, 4 hyphens and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Passing null empties the slot, so the next GetDeviceHelper makes a desktop helper again. Calls
// already running keep the old helper alive through their own reference.
void GameUtil::SetDeviceHelper(std::shared_ptr<DeviceHelper> helper) {
    std::lock_guard lock(Slot().mutex);
    Slot().helper = std::move(helper);
}

std::shared_ptr<DeviceHelper> GameUtil::GetDeviceHelper() {
    std::lock_guard lock(Slot().mutex);
    if (!Slot().helper) Slot().helper = std::make_shared<DesktopDeviceHelper>();
    return Slot().helper;
}

std::string GameUtil::GetDeviceIdfa() {
    // Ticks only move forward here, so two calls in the same tick still differ.
    static std::atomic<std::int64_t> last{0};
    std::int64_t now = DateTime::UtcNow().ticks;
    std::int64_t previous = last.load();
    // A failed exchange reloads `previous`, so the new value is worked out again from what another
    // thread stored. With 100 stored and a clock at 100, this call stores 101.
    while (!last.compare_exchange_weak(previous, std::max(now, previous + 1))) {
    }
    // After the successful exchange `previous` still holds the replaced value, so this repeats
    // exactly what was stored.
    std::int64_t ticks = std::max(now, previous + 1);
    auto helper = GetDeviceHelper();
    // If the device id query throws, the result is the ticks alone.
    return TryCatchAction<std::string>([&] { return helper->GetDeviceId(); }) + std::to_string(ticks);
}

std::string GameUtil::GetMacAddress() {
    auto helper = GetDeviceHelper();
    return TryCatchAction<std::string>([&] { return helper->GetMacAddress(); });
}

std::string GameUtil::GetAdvertisingId() {
    auto helper = GetDeviceHelper();
    return TryCatchAction<std::string>([&] { return helper->GetAdvertisingId(); });
}

bool GameUtil::IsNetworkReachability() {
    auto helper = GetDeviceHelper();
    NetworkReachability reach =
        TryCatchAction<NetworkReachability>([&] { return helper->GetNetworkReachability(); });
    return reach == NetworkReachability::ReachableViaCarrierDataNetwork ||
           reach == NetworkReachability::ReachableViaLocalAreaNetwork;
}
