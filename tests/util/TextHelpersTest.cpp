/*
 * Checks small stateless helpers: key/value lists to JSON, stream copying, map access, random
 * strings, colour text, UUIDs and screen scaling. Fixed conversions go through tables of input and
 * expected result, and a failure in one row does not stop the others. Random output is checked for
 * its shape, spread and lack of repeats, since its exact value can't be known.
 */
#include "engine/core/Log.h"
#include "util/DictionaryExtension.h"
#include "util/GameUtil.h"
#include "util/RandomStringBuilder.h"
#include "util/Tool.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace {

TEST(ConvertKeyValue2Json, PairsInOrderAsStrings) {
    struct Case {
        std::vector<std::string> infos;
        std::string expected;
    };
    // A list without complete pairs, whether empty or of odd length, gives an empty string and not
    // "{}". Text is escaped where JSON needs it, other scripts pass through unescaped, and a byte
    // that is not valid UTF-8 becomes the replacement character instead of causing a failure.
    const Case cases[] = {
        {{"unitId", "x"}, R"({"unitId":"x"})"},
        {{"a"}, ""},
        {{}, ""},
        {{"a", "1", "b"}, ""},
        {{"posX", "12", "posY", "2", "sizeX", "1080", "sizeY", "181"},
         R"({"posX":"12","posY":"2","sizeX":"1080","sizeY":"181"})"},
        {{"z", "1", "a", "2"}, R"({"z":"1","a":"2"})"},  // given order, not sorted
        {{"msg", "say \"hi\"\n", "名字", "红包"}, R"({"msg":"say \"hi\"\n","名字":"红包"})"},
        {{"bad", std::string("\xff")}, "{\"bad\":\"\xef\xbf\xbd\"}"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameUtil::ConvertKeyValue2Json(c.infos), c.expected);
}

TEST(ConvertKeyValue2Json, RepeatedKeyKeepsItsPlaceTakesTheLaterValueAndWarns) {
    engine::LogCapture capture;
    // The key a is first written with 1 and later overwritten with 3, yet stays ahead of b.
    EXPECT_EQ(GameUtil::ConvertKeyValue2Json({"a", "1", "b", "2", "a", "3"}), R"({"a":"3","b":"2"})");
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning, "repeated key a"), 1u);
}

TEST(CopyStream, ExactCountFewerAtEndOrEverything) {
    std::string data(4500, '\0');
    // The pattern repeats every 256 bytes, and 2000 is not a multiple of 256, so a chunk that is
    // skipped or copied twice changes the output.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    struct Case {
        int totalLength;
        std::size_t expected;
    };
    // -1 copies to the end and 0 copies nothing. 2000 is exactly one chunk, 2001 needs one byte of
    // a second, and 9000 exceeds the input, so the count returned is the 4500 bytes really copied.
    for (Case c : {Case{-1, 4500}, Case{2000, 2000}, Case{2001, 2001}, Case{4499, 4499}, Case{9000, 4500}, Case{0, 0}}) {
        std::istringstream in(data);
        std::ostringstream out;
        EXPECT_EQ(GameUtil::CopyStream(in, out, c.totalLength), std::int64_t(c.expected)) << c.totalLength;
        EXPECT_EQ(out.str(), data.substr(0, c.expected)) << c.totalLength;
    }
}

TEST(CopyStream, ReadsInChunksOfAtMost2000Bytes) {
    struct CountingBuffer : std::stringbuf {
        explicit CountingBuffer(const std::string& s) : std::stringbuf(s) {}
        std::streamsize largest = 0;
        // istream::read reaches the buffer through this virtual function, so n is the size asked
        // for, whatever is delivered.
        std::streamsize xsgetn(char* s, std::streamsize n) override {
            largest = std::max(largest, n);
            return std::stringbuf::xsgetn(s, n);
        }
    } buffer(std::string(5000, 'x'));
    std::istream in(&buffer);
    std::ostringstream out;
    EXPECT_EQ(GameUtil::CopyStream(in, out, -1), 5000);
    EXPECT_EQ(buffer.largest, 2000);
}

TEST(DictionaryExtension, GetAddReplace) {
    std::map<std::string, int> counts{{"merge", 3}};
    EXPECT_EQ(TryGet(counts, "merge"), 3);
    EXPECT_EQ(TryGet(counts, "missing"), 0);
    EXPECT_EQ(TryGet(counts, "missing", 9), 9);
    // The fallback is used only when the key is absent.
    EXPECT_EQ(TryGet(counts, "merge", 9), 3);
    const std::map<std::string, int>* none = nullptr;
    // A null map pointer reads like an empty map.
    EXPECT_EQ(TryGet(none, "merge"), 0);
    std::unordered_map<int, std::string> names;
    EXPECT_EQ(TryGet(names, 1), "");

    EXPECT_TRUE(TryAdd(names, 1, "one"));
    EXPECT_FALSE(TryAdd(names, 1, "uno"));
    EXPECT_EQ(names.at(1), "one");
    // The same map comes back by reference, so calls can be chained.
    EXPECT_EQ(&AddOrReplace(names, 1, "uno"), &names);
    EXPECT_EQ(names.at(1), "uno");
    AddOrReplace(names, 2, "two");
    EXPECT_EQ(names.size(), 2u);
}

TEST(RandomStringBuilder, DigitsAndLetters) {
    std::string digits = RandomStringBuilder::CreateNum(6);
    ASSERT_EQ(digits.size(), 6u);
    for (char c : digits) EXPECT_TRUE(c >= '0' && c <= '9') << digits;
    EXPECT_EQ(RandomStringBuilder::CreateNum(0), "");
    // A negative length is treated like zero.
    EXPECT_EQ(RandomStringBuilder::Create(-3), "");

    // Over many characters every kind turns up, and back-to-back calls differ.
    std::string mixed = RandomStringBuilder::Create(600);
    ASSERT_EQ(mixed.size(), 600u);
    int kinds[3] = {};
    for (char c : mixed) {
        // The cast matters because the character functions are undefined for negative char values.
        ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << int(c);
        // Index 0 counts digits, 1 lower case and 2 upper case.
        ++kinds[std::isdigit(static_cast<unsigned char>(c)) ? 0 : std::islower(static_cast<unsigned char>(c)) ? 1 : 2];
    }
    // A third of 600 is 200 with a standard deviation near 12, so chance won't bring a kind down
    // to 120. Drawing evenly from all 62 characters would give only about 97 digits and fail.
    for (int count : kinds) EXPECT_GT(count, 120) << "each kind should come up about a third of the time";
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) seen.insert(RandomStringBuilder::CreateNum(12));
    // With 12 digits, a repeat among 50 strings has a chance of about one in a billion.
    EXPECT_EQ(seen.size(), 50u);
}

TEST(Tool, HexcolorTofloat) {
    using engine::Color;
    struct Case {
        const char* text;
        Color expected;
    };
    // Short forms double each digit, so the final 8 in "#0f08" becomes 0x88 = 136, and a missing
    // alpha means opaque. Names match despite a capital letter. Unknown names, wrong lengths, bad
    // digits and a missing # all give white.
    const Case cases[] = {
        {"#ff000080", Color::FromBytes(255, 0, 0, 128)},
        {"#FF0000", Color::FromBytes(255, 0, 0)},
        {"#0f08", Color::FromBytes(0, 255, 0, 136)},
        {"#f80", Color::FromBytes(255, 136, 0)},
        {"#12345678", Color::FromBytes(0x12, 0x34, 0x56, 0x78)},
        {"red", Color::FromBytes(255, 0, 0)},
        {"Grey", Color::FromBytes(128, 128, 128)},
        {"orange", Color::FromBytes(255, 165, 0)},
        {"zz", Color::White()},
        {"", Color::White()},
        {"#ff00", Color::FromBytes(255, 255, 0, 0)},  // #RGBA
        {"#ff000", Color::White()},
        {"#gg0000", Color::White()},
        {"ff0000", Color::White()},
        {"#", Color::White()},
    };
    for (const Case& c : cases) {
        Color got = tool::HexcolorTofloat(c.text);
        EXPECT_EQ(got, c.expected) << c.text << " gave " << got.r << "," << got.g << "," << got.b << "," << got.a;
    }
}

TEST(Uuid, RandomVersion4LowerCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string id = GameUtil::GetUUID();
        ASSERT_EQ(id.size(), 36u);
        for (std::size_t j = 0; j < id.size(); ++j) {
            // Hyphens at these places split the 36 characters into groups of 8, 4, 4, 4 and 12.
            if (j == 8 || j == 13 || j == 18 || j == 23)
                EXPECT_EQ(id[j], '-');
            else
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[j])) && !std::isupper(static_cast<unsigned char>(id[j]))) << id;
        }
        // The first digit of the third group is the UUID version.
        EXPECT_EQ(id[14], '4') << id;
        // The top two bits of this digit are the variant, 10 in binary, which leaves 8, 9, a or b.
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(ScreenHelpers, ScaleVectorAndScaleFactor) {
    EXPECT_EQ(GameUtil::ScaleVector({2, 3}, {4, -0.5f}), (engine::Vector2{8, -1.5f}));
    // No engine is created in this test, and the factor is then 1.
    EXPECT_EQ(GameUtil::GetScaleFactor(), 1.0f);
}

}  // namespace
