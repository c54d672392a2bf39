#include "backend/protocol/MD5Util.h"

#include <openssl/evp.h>

namespace ThirdInnerSdk {

std::array<uint8_t, 16> MD5Util::MD5Byte(std::string_view text) {
    std::array<uint8_t, 16> digest{};
    unsigned int size = 0;
    // EVP_Digest only fails when the library cannot allocate; the digest then stays all zero.
    EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_md5(), nullptr);
    return digest;
}

}  // namespace ThirdInnerSdk
