/*
 * Answers questions about the device's identity and network from small text files whose paths come
 * from `sources_`. GetDeviceId and GetAdvertisingId hold `mutex_` and remember their answer, while
 * the MAC address and reachability scan the interface folder again on each call. ReadFirstLine
 * feeds all of them and turns a file it cannot read into an empty string, which the callers treat
 * as no answer.
 */
#include "util/DesktopDeviceHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "util/AtomicFile.h"
#include "util/GameUtil.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

// Mixed with the machine id so that what leaves the device is an id for this game only, as the machine
// id's owners ask; it cannot be turned back into the machine id.
constexpr unsigned char kGameKey[16] = {0x22, 0xc6, 0x1c, 0xbe, 0x88, 0x9e, 0x44, 0xd7,
                                        0x9c, 0x26, 0xc4, 0xa2, 0x50, 0x92, 0xb9, 0x44};

// Empty for a missing file, an empty file and a blank first line alike. The trimming lambda takes
// unsigned char because std::isspace is undefined for negative values.
std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    line.erase(line.begin(), std::find_if_not(line.begin(), line.end(), blank));
    // base() of the reverse iterator points just past the last non-blank character, so exactly the
    // trailing blanks go.
    line.erase(std::find_if_not(line.rbegin(), line.rend(), blank).base(), line.end());
    return line;
}

std::string Hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Keys an HMAC-SHA256 with kGameKey and keeps the first 16 of its 32 bytes, giving 32 hex
// characters. The result depends on nothing else, so changing the key or the length changes the id
// of existing devices. Empty if the HMAC fails.
std::string DeriveDeviceId(const std::string& machineId) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), machineId.data(), int(machineId.size()), kGameKey, sizeof kGameKey, digest, &length) ||
        length < 16)
        return {};
    return Hex(digest, 16);
}

// Accepts lower-case hex digits only, so a stored id with capitals counts as damaged and is
// replaced.
bool IsUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        char c = text[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Six pairs of hex digits joined by colons, 17 characters in all, with every third one a colon. An
// all-zero address is refused.
bool IsHardwareAddress(const std::string& text) {
    if (text.size() != 17 || text == "00:00:00:00:00:00") return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2 ? text[i] != ':' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

struct DesktopDeviceHelper::Interface {
    std::string name;
    bool physical = false;
    bool up = false;
    std::string address;
};

DesktopDeviceHelper::DesktopDeviceHelper() : DesktopDeviceHelper(Sources{}) {}

DesktopDeviceHelper::DesktopDeviceHelper(Sources sources) : sources_(std::move(sources)) {}

std::string DesktopDeviceHelper::GetDeviceId() {
    std::lock_guard lock(mutex_);
    if (deviceIdRead_) return deviceId_;
    // Set before the search so that a failure is remembered too: the files are tried, and the
    // warning logged, once per object.
    deviceIdRead_ = true;
    for (const auto& file : sources_.machineIdFiles) {
        std::string machineId = ReadFirstLine(file);
        // Files are tried in order and the first that yields an id wins, so reordering them can
        // change the id.
        if (machineId.empty()) continue;
        deviceId_ = DeriveDeviceId(machineId);
        if (!deviceId_.empty()) return deviceId_;
    }
    engine::Log::Warning("DeviceHelper: no machine id, the device id is empty");
    return deviceId_;
}

std::vector<DesktopDeviceHelper::Interface> DesktopDeviceHelper::ReadInterfaces() const {
    std::vector<Interface> interfaces;
    // With an error code the iterator does not throw when the folder cannot be opened; the loop is
    // skipped and the list stays empty.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sources_.netClassDir, error)) {
        const std::filesystem::path& dir = entry.path();
        Interface item;
        item.name = dir.filename().string();
        // Type 772 is the loopback device, whatever it is called.
        if (item.name == "lo" || ReadFirstLine(dir / "type") == "772") continue;
        item.physical = std::filesystem::exists(dir / "device", error);
        item.up = ReadFirstLine(dir / "operstate") == "up";
        item.address = ReadFirstLine(dir / "address");
        std::transform(item.address.begin(), item.address.end(), item.address.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        interfaces.push_back(std::move(item));
    }
    // Physical devices first, then by name: the same answer on every call.
    std::sort(interfaces.begin(), interfaces.end(), [](const Interface& a, const Interface& b) {
        return a.physical != b.physical ? a.physical : a.name < b.name;
    });
    return interfaces;
}

std::string DesktopDeviceHelper::GetMacAddress() {
    // The sort order makes this prefer physical devices; whether the interface is up plays no
    // part.
    for (const Interface& item : ReadInterfaces())
        if (IsHardwareAddress(item.address)) return item.address;
    return {};
}

NetworkReachability DesktopDeviceHelper::GetNetworkReachability() {
    // Being up is the whole test: the kind of link is not examined and nothing is sent over it.
    for (const Interface& item : ReadInterfaces())
        if (item.up) return NetworkReachability::ReachableViaLocalAreaNetwork;
    return NetworkReachability::NotReachable;
}

std::string DesktopDeviceHelper::GetAdvertisingId() {
    std::lock_guard lock(mutex_);
    if (!advertisingId_.empty()) return advertisingId_;
    std::filesystem::path file = sources_.advertisingIdFile;
    if (file.empty()) file = engine::Paths::ConfigDir() / "advertising-id";
    std::string stored = ReadFirstLine(file);
    // Only a well-formed id is taken over; anything else falls through to a new one, with a
    // warning unless the file was missing or blank.
    if (IsUuid(stored)) return advertisingId_ = stored;
    if (!stored.empty()) engine::Log::Warning("DeviceHelper: advertising id file is damaged, making a new id");
    // Kept for the run even when it cannot be stored, so the game sees one id.
    advertisingId_ = GameUtil::GetUUID();
    std::string error;
    // A failed write is only logged. The id then lasts as long as this object, and a later run
    // finds no valid file and makes another.
    if (!AtomicFile::Write(file, advertisingId_ + "\n", AtomicFile::PrivateMode, &error))
        engine::Log::Warning("DeviceHelper: cannot store the advertising id in " + file.string() + ": " + error);
    return advertisingId_;
}
