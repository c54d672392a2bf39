// The backend cipher: Base64, MD5 key derivation and AES-128-CBC, checked against the openssl command line.
#include "backend/protocol/AESEncryption.h"
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/Base64.h"
#include "backend/protocol/MD5Util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace ThirdInnerSdk;

// The passphrase may have any length, because its MD5 digest is the AES key. The IV below goes in
// as raw bytes and must be exactly 16 long.
constexpr std::string_view kKey = "VantlePuzzle14";
constexpr std::string_view kIv = "VantleVeskoIV016";

// The loop variable is unsigned so that bytes from 0x80 up don't give a negative index. Byte 0xAB
// gives 10 and 11, printed as "ab".
std::string Hex(const std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Hex(const std::array<uint8_t, 16>& bytes) {
    return Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Runs a shell command and returns what it printed, without the trailing line feed.
std::string RunCommand(const std::string& command) {
    // Only standard output is captured. A pipe that can't be opened gives an empty string, which
    // the callers' comparisons turn into a test failure.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Needs the openssl program on the path. The process id in the directory name keeps test processes
// running side by side out of each other's files.
class OpensslCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("vantle-cipher-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& name, std::string_view bytes) {
        std::filesystem::path path = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any command reads the file.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    // -K takes the finished key in hex, so openssl derives nothing itself and the MD5 step is done
    // here. -A keeps the Base64 on one line. The text travels in a file, so its bytes need no
    // shell quoting.
    std::string OpensslEncipher(std::string_view plain) {
        std::filesystem::path in = Write("plain", plain);
        return RunCommand("openssl enc -aes-128-cbc -K " + Hex(MD5Util::MD5Byte(kKey)) + " -iv " + Hex(kIv) +
                   " -base64 -A -in '" + in.string() + "'");
    }

    std::filesystem::path dir_;
};

const std::vector<std::string> kPlainTexts = {
    "",
    "a",
    "0123456789abcde",   // 15 bytes: one block with one byte of padding
    "0123456789abcdef",  // 16 bytes: a whole block of padding follows
    "0123456789abcdefg",
    R"({"version":100,"lang":"zh"})",
    "余额满100元可提现",
    std::string(1000, 'x'),
};

TEST_F(OpensslCli, EncipheringMatchesTheCommandLineAndDeciphersItsOutput) {
    for (const std::string& plain : kPlainTexts) {
        SCOPED_TRACE("plain text of " + std::to_string(plain.size()) + " bytes");
        std::string expected = OpensslEncipher(plain);
        // Even an empty plain text enciphers to one block of padding, so empty output can only
        // mean that the command failed.
        ASSERT_FALSE(expected.empty()) << "openssl enc printed nothing";
        EXPECT_EQ(AesUtil::encryptWithAES(kKey, kIv, plain).value_or("<failed>"), expected);
        EXPECT_EQ(AesUtil::decryptWithAES(kKey, kIv, expected).value_or("<failed>"), plain);
    }
}

TEST_F(OpensslCli, KeyIsTheMd5DigestOfThePassphrase) {
    for (std::string_view text : {std::string_view(""), std::string_view("abc"), kKey}) {
        std::filesystem::path in = Write("md5", text);
        // With -r the digest comes first on the line and the file name after it, so the first 32
        // characters are the digest.
        std::string line = RunCommand("openssl dgst -md5 -r '" + in.string() + "'");
        EXPECT_EQ(Hex(MD5Util::MD5Byte(text)), line.substr(0, 32)) << text;
    }
    EXPECT_EQ(Hex(MD5Util::MD5Byte("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Cipher, RoundTripsRandomBytesOfEveryLengthUpToFourBlocks) {
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 64; ++length) {
        std::string plain(length, '\0');
        for (char& c : plain) c = char(random());
        std::optional<std::string> text = AesUtil::encryptWithAES(kKey, kIv, plain);
        ASSERT_TRUE(text);
        // Padding always adds 1 to 16 bytes. A length of 16 gives (1 + 1) * 16 = 32 bytes, then
        // (32 + 2) / 3 * 4 = 44 Base64 characters.
        std::size_t cipherBytes = (length / 16 + 1) * 16;
        EXPECT_EQ(text->size(), (cipherBytes + 2) / 3 * 4) << "Base64 of whole padded blocks";
        EXPECT_EQ(text->find('\n'), std::string::npos);
        EXPECT_EQ(AesUtil::decryptWithAES(kKey, kIv, *text), plain) << "length " << length;
    }
}

TEST(Cipher, RefusesWhatItCannotDecipher) {
    std::string good = *AesUtil::encryptWithAES(kKey, kIv, R"({"code":200})");
    struct Case {
        const char* what;
        std::string key, iv, text;
    };
    // Each row spoils one input and keeps the rest valid. The ten bytes are correct Base64 but no
    // multiple of 16, and cutting one character from the good text leaves a length that is no
    // multiple of four.
    const std::vector<Case> cases = {
        {"not Base64", std::string(kKey), std::string(kIv), "not base64!"},
        {"empty text", std::string(kKey), std::string(kIv), ""},
        {"part of a block", std::string(kKey), std::string(kIv), Base64Encode("0123456789")},
        {"truncated Base64", std::string(kKey), std::string(kIv), good.substr(0, good.size() - 1)},
        {"IV of 15 bytes", std::string(kKey), std::string(kIv.substr(1)), good},
        {"IV of 17 bytes", std::string(kKey), std::string(kIv) + "x", good},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(AesUtil::decryptWithAES(c.key, c.iv, c.text)) << c.what;
    }
    EXPECT_FALSE(AesUtil::encryptWithAES(kKey, "short", "x")) << "an IV that is not 16 bytes";
}

// CBC carries no integrity check, so a wrong key shows only through bad padding, which passes by
// chance about once in 256 tries. A returned value is therefore no proof of the right key.
TEST(Cipher, AnotherPassphraseNeverGivesBackThePlainText) {
    const std::string plain = R"({"msg":"","code":200,"data":{"total":1088}})";
    std::string text = *AesUtil::encryptWithAES(kKey, kIv, plain);
    for (int i = 0; i < 50; ++i) {
        std::optional<std::string> other = AesUtil::decryptWithAES("wrong-key-" + std::to_string(i), kIv, text);
        // Padding usually fails; when it passes by chance the bytes are garbage, never the message.
        if (other) {
            EXPECT_NE(*other, plain);
        }
    }
}

TEST(Base64, MatchesTheStandardVectors) {
    // The inputs cover all three remainders modulo 3, and so no, one and two padding signs. The
    // last has bytes above 0x7F and needs the "/" of the standard alphabet.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes) << text;
    }
}

TEST(Base64, DecodingIsStrictInsideAndLenientAtTheEnds) {
    // Refused are wrong lengths, padding anywhere but at the end, a line break inside the text,
    // and "-" from the URL alphabet.
    for (std::string_view bad : {"Zg=", "Z===", "Zm9v\nYg==", "Zm=v", "@@@@", "Zg==Zg==", "Zm9vYg=a", "Zm9-"}) {
        EXPECT_FALSE(Base64Decode(bad)) << bad;
    }
    EXPECT_EQ(Base64Decode("  Zm9v\r\n"), "foo");
}

}  // namespace
