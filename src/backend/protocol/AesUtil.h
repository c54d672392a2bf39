#pragma once
// The backend cipher on texts: key = MD5 of the passphrase, IV = the bytes of the IV text,
// AES-128-CBC with PKCS#7, carried as standard Base64 without line breaks.

#include <optional>
#include <string>
#include <string_view>

namespace ThirdInnerSdk {

class AesUtil {
public:
    // Enciphers `message` with the passphrase `key` and VeskoDefine::IV(). nullopt when the IV is not 16 bytes.
    static std::optional<std::string> encryptWithAES(std::string_view key, std::string_view message);
    // Deciphers Base64 text `message`; nullopt when it is not Base64, not whole blocks or badly padded.
    static std::optional<std::string> decryptWithAES(std::string_view key, std::string_view message);

    // The same with an explicit IV text (the server keeps its own settings).
    static std::optional<std::string> encryptWithAES(std::string_view key, std::string_view iv, std::string_view message);
    static std::optional<std::string> decryptWithAES(std::string_view key, std::string_view iv, std::string_view message);
};

}  // namespace ThirdInnerSdk
