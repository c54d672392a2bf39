/*
 * Turns texts into enciphered Base64 and back. Encrypting enciphers first and encodes afterwards;
 * decrypting undoes the two steps in reverse order. The overloads without an IV pass
 * VeskoDefine::IV() to the others, so both forms share one path, and a failure at any step comes
 * back as nullopt.
 */
#include "backend/protocol/AesUtil.h"

#include "backend/protocol/AESEncryption.h"
#include "backend/protocol/Base64.h"
#include "backend/protocol/MD5Util.h"
#include "backend/protocol/VeskoDefine.h"

#include <cstring>

namespace ThirdInnerSdk {
namespace {

std::optional<AESEncryption> MakeCipher(std::string_view key, std::string_view iv) {
    // Must come before the copy below, which reads exactly 16 bytes. The passphrase needs no such
    // check, since its digest is 16 bytes whatever its length.
    if (iv.size() != 16) return std::nullopt;
    std::array<uint8_t, 16> ivBytes{};
    std::memcpy(ivBytes.data(), iv.data(), ivBytes.size());
    return AESEncryption(MD5Util::MD5Byte(key), ivBytes);
}

}  // namespace

std::optional<std::string> AesUtil::encryptWithAES(std::string_view key, std::string_view message) {
    return encryptWithAES(key, VeskoDefine::IV(), message);
}

std::optional<std::string> AesUtil::decryptWithAES(std::string_view key, std::string_view message) {
    return decryptWithAES(key, VeskoDefine::IV(), message);
}

std::optional<std::string> AesUtil::encryptWithAES(std::string_view key, std::string_view iv, std::string_view message) {
    std::optional<AESEncryption> cipher = MakeCipher(key, iv);
    if (!cipher) return std::nullopt;
    std::optional<std::string> bytes = cipher->Encrypt(message);
    if (!bytes) return std::nullopt;
    return Base64Encode(*bytes);
}

std::optional<std::string> AesUtil::decryptWithAES(std::string_view key, std::string_view iv, std::string_view message) {
    std::optional<AESEncryption> cipher = MakeCipher(key, iv);
    if (!cipher) return std::nullopt;
    std::optional<std::string> bytes = Base64Decode(message);
    if (!bytes) return std::nullopt;
    // An empty string here is a success, not a failure: an empty message enciphers to one block of
    // padding (24 Base64 characters) and deciphers to "". An empty `message`, by contrast, gives
    // nullopt.
    return cipher->Decrypt(*bytes);
}

}  // namespace ThirdInnerSdk
