#pragma once
// AES-128-CBC with PKCS#7 padding over OpenSSL's EVP interface, on raw bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ThirdInnerSdk {

class AESEncryption {
public:
    AESEncryption(const std::array<uint8_t, 16>& key, const std::array<uint8_t, 16>& iv) : key_(key), iv_(iv) {}

    // Enciphers `plain` (any length, padded to whole blocks). nullopt only when OpenSSL fails.
    std::optional<std::string> Encrypt(std::string_view plain) const;
    // Deciphers whole blocks; nullopt for a length that is not a positive multiple of 16 or bad padding.
    // A wrong key usually fails the padding check, not always: callers must still check what comes out.
    std::optional<std::string> Decrypt(std::string_view cipher) const;

private:
    std::array<uint8_t, 16> key_;
    std::array<uint8_t, 16> iv_;
};

}  // namespace ThirdInnerSdk
