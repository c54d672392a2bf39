/*
 * Converts bytes to Base64 and back, three bytes to four characters at a time, by way of a 24-bit
 * number. The encoder indexes the alphabet with 6-bit pieces; the decoder uses the reverse table,
 * built from that same alphabet at compile time, so the two cannot drift apart.
 */
#include "backend/protocol/Base64.h"

#include <array>
#include <cstdint>

namespace ThirdInnerSdk {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    // -1 marks a character outside the alphabet; 0 would not do, as it is the value of 'A'.
    for (auto& value : table) value = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
    return table;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts through uint8_t keep bytes from 0x80 up from being sign-extended into the
        // other bits.
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One byte left over fills two characters: "A" (0x41) splits into 16 and 16, giving "QQ==".
    // Two bytes fill three: "AB" gives "QUI=".
    if (rest == 1) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // Empty text passes this check and decodes to an empty string, not to nullopt.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;

    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            int value;
            // '=' counts as zero bits only in the counted places at the end. Anywhere else it goes
            // to the table, which holds -1 for it, so "Q=Q=" is refused.
            if (c == '=' && last && k >= 4 - padding) {
                value = 0;
            } else {
                value = kDecode[static_cast<unsigned char>(c)];
                if (value < 0) return std::nullopt;
            }
            n = n << 6 | uint32_t(value);
        }
        out += char(n >> 16 & 0xFF);
        // Each '=' drops one byte of the last group: "QQ==" has padding 2 and yields only 0x41.
        if (!last || padding < 2) out += char(n >> 8 & 0xFF);
        if (!last || padding < 1) out += char(n & 0xFF);
    }
    return out;
}

}  // namespace ThirdInnerSdk
