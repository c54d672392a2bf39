/*
 * Checks that InflateZlib gives back what DeflateZlib packed, and that input which is cut short,
 * damaged or too large yields an empty optional instead of partial content. Random bytes are only
 * required not to crash it.
 */
#include "config/ZlibData.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using corvan::DeflateZlib;
using corvan::InflateZlib;

TEST(ZlibData, RoundTripsAndIgnoresBytesAfterTheStream) {
    const std::string text = "语言表 plist>\n" + std::string(5000, 'x');
    std::string packed = DeflateZlib(text);
    EXPECT_EQ(InflateZlib(packed).value_or("?"), text);
    EXPECT_EQ(InflateZlib(packed + "trailing filler").value_or("?"), text);
    // The "?" fallback tells a failure apart from a stream that really holds no text.
    EXPECT_EQ(InflateZlib(DeflateZlib("")).value_or("?"), "");
}

TEST(ZlibData, EveryCutShortStreamFailsWithAReason) {
    const std::string packed = DeflateZlib(std::string(3000, 'a') + "tail that must arrive");
    // Starts at 0, so empty input must fail with a reason too.
    for (std::size_t length = 0; length < packed.size(); ++length) {
        std::string error;
        EXPECT_FALSE(InflateZlib(packed.substr(0, length), &error)) << "cut at " << length;
        EXPECT_FALSE(error.empty()) << "cut at " << length;
    }
}

TEST(ZlibData, DamagedStreamsFail) {
    // The cases below spoil this stream at either end: the first two bytes are the zlib header,
    // and the last byte belongs to the checksum, so changing it leaves the compressed data itself
    // intact.
    const std::string packed = DeflateZlib("a text whose checksum is checked");
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not zlib at all", "<?xml version=\"1.0\"?><plist/>"},
        {"raw deflate without the header", packed.substr(2)},
        {"wrong checksum", packed.substr(0, packed.size() - 1) + char(packed.back() ^ 0x5A)},
        {"gzip header", std::string("\x1f\x8b\x08\x00", 4) + packed.substr(2)},
    };
    for (const Case& c : cases) EXPECT_FALSE(InflateZlib(c.bytes)) << c.what;
}

TEST(ZlibData, ContentAboveTheLimitIsRefused) {
    const std::string bomb = DeflateZlib(std::string(4u << 20, '\0'));  // 4 MiB of zeros in a few KiB
    std::string error;
    EXPECT_FALSE(InflateZlib(bomb, &error, 1u << 20));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    // The limit is inclusive: exactly 4 MiB of content passes a 4 MiB limit.
    EXPECT_EQ(InflateZlib(bomb, nullptr, 4u << 20).value_or("").size(), 4u << 20);
}

TEST(ZlibData, RandomBytesNeverCrash) {
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string bytes(random() % 64, '\0');
        for (char& c : bytes) c = char(random());
        if (i % 2 && bytes.size() >= 2) bytes[0] = '\x78', bytes[1] = '\x9c';  // past the header check
        (void)InflateZlib(bytes);
    }
}

}  // namespace
