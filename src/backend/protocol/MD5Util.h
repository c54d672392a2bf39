#pragma once
// MD5 digest through OpenSSL's EVP interface: the AES key is the digest of the passphrase.

#include <array>
#include <cstdint>
#include <string_view>

namespace ThirdInnerSdk {

class MD5Util {
public:
    // The 16-byte MD5 digest of the bytes of `text`.
    static std::array<uint8_t, 16> MD5Byte(std::string_view text);
};

}  // namespace ThirdInnerSdk
