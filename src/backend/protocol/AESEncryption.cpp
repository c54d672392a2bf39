/*
 * Runs AES-128-CBC in either direction through one helper, which takes OpenSSL's init, update and
 * final steps in that order and gives nullopt as soon as one fails. Encrypt and Decrypt check the
 * input length first, then pass on the stored key and IV. Each call has its own context, so no
 * chaining state carries over from one message to the next.
 */
#include "backend/protocol/AESEncryption.h"

#include <openssl/evp.h>

#include <memory>

namespace ThirdInnerSdk {
namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

constexpr std::size_t kBlock = 16;

std::optional<std::string> Run(bool encrypt, const std::array<uint8_t, 16>& key, const std::array<uint8_t, 16>& iv,
                               std::string_view input) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes become 16, and 16 become
    // 32.
    std::string out(input.size() + kBlock, '\0');
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(input.data()), int(input.size())) != 1) {
        return std::nullopt;
    }
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1) {
        return std::nullopt;
    }
    // Cuts off the unused room; when deciphering, the final step has left the padding out of
    // `tail`.
    out.resize(std::size_t(written + tail));
    return out;
}

}  // namespace

std::optional<std::string> AESEncryption::Encrypt(std::string_view plain) const {
    // The limit keeps the length within the int that EVP_CipherUpdate takes.
    if (plain.size() > std::size_t(1) << 30) return std::nullopt;
    return Run(true, key_, iv_, plain);
}

std::optional<std::string> AESEncryption::Decrypt(std::string_view cipher) const {
    if (cipher.empty() || cipher.size() % kBlock != 0 || cipher.size() > std::size_t(1) << 30) return std::nullopt;
    return Run(false, key_, iv_, cipher);
}

}  // namespace ThirdInnerSdk
