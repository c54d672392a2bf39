#include "engine/core/Log.h"
#include "util/GameUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The value 3 is what must be printed, since a scoped enum has no stream operator of its own here.
enum class Layer { Dialog = 3 };

struct Brick {
    int number;
};
std::ostream& operator<<(std::ostream& out, const Brick& brick) { return out << "brick " << brick.number; }

struct NestedPrinter {};
// Calls the formatter while an outer call is still printing this argument, which is what the
// nesting test needs.
std::ostream& operator<<(std::ostream& out, const NestedPrinter&) { return out << GameUtil::Format("<{0}>", "inner"); }

TEST(Format, CompositeItemsAndEscapes) {
    EXPECT_EQ(GameUtil::Format("{0} of {1}", 3, "five"), "3 of five");
    EXPECT_EQ(GameUtil::Format("{1}{0}{1}", 'a', std::string("b")), "bab");
    // The doubled braces are escapes: "{{" gives "{", then "{0}" gives 1, then "}}" gives "}".
    EXPECT_EQ(GameUtil::Format("{{{0}}}", 1), "{1}");
    // A positive width pads on the left and a negative one on the right. A text longer than its
    // width, like "long" in 2, is not cut.
    EXPECT_EQ(GameUtil::Format("[{0,4}] [{0,-4}] [{1,2}]", 7, "long"), "[   7] [7   ] [long]");
    // A null argument prints as nothing, which is why the expected text ends in a space.
    EXPECT_EQ(GameUtil::Format("{0} {1} {2} {3}", true, Layer::Dialog, Brick{11}, nullptr), "True 3 brick 11 ");
    // The float must print in its own shortest form; widened to double first it would show as
    // 0.10000000149011612.
    EXPECT_EQ(GameUtil::Format("{0} {1} {2}", 0.1f, 0.1, 1.0 / 3), "0.1 0.1 0.3333333333333333");
    EXPECT_EQ(GameUtil::Format("no items"), "no items");
}

TEST(Format, MissingFormatIsEmpty) {
    const char* none = nullptr;
    EXPECT_EQ(GameUtil::Format(none), "");
    EXPECT_EQ(GameUtil::Format(none, 1), "");
    EXPECT_EQ(GameUtil::Format(nullptr, 1, 2, 3), "");
}

TEST(Format, BrokenItemsStayAsWrittenAndWarn) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"{0} and {1}", "a and {1}"},  // no second argument
        {"{x}", "{x}"},
        {"{0", "{0"},
        {"a } b", "a } b"},
        {"{0,}", "{0,}"},
    };
    for (const Case& c : cases) {
        // A new capture for each round, so the single warning counted belongs to this format
        // alone.
        engine::LogCapture capture;
        EXPECT_EQ(GameUtil::Format(c.format, "a"), c.expected) << c.format;
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning, "Format: "), 1u) << c.format;
    }
}

TEST(Format, NumberFormatStrings) {
    struct Case {
        const char* format;
        std::string actual;
        const char* expected;
    };
    // The values 0.125, -2.25 and 2.5 are exact in binary, so they are true halves and move away
    // from zero to 0.13, -2.3 and 3. A result that rounds to zero drops its minus sign, and -1 in
    // hexadecimal shows the 32 bits of an int.
    const Case cases[] = {
        {"D2", GameUtil::Format("{0:D2}", 5), "05"},
        {"D3 negative", GameUtil::Format("{0:D3}", -5), "-005"},
        {"X", GameUtil::Format("{0:X}", 255), "FF"},
        {"x4", GameUtil::Format("{0:x4}", 255), "00ff"},
        {"X of -1", GameUtil::Format("{0:X}", -1), "FFFFFFFF"},
        {"F2 of int", GameUtil::Format("{0:F2}", 3), "3.00"},
        {"F2 rounds half away", GameUtil::Format("{0:F2}", 0.125), "0.13"},
        {"F1 negative", GameUtil::Format("{0:F1}", -2.25), "-2.3"},
        {"F0", GameUtil::Format("{0:F0}", 2.5), "3"},
        {"F2 tiny negative", GameUtil::Format("{0:F2}", -0.001), "0.00"},
        {"F default", GameUtil::Format("{0:F}", 1.5f), "1.50"},
        {"N0", GameUtil::Format("{0:N0}", 1234567), "1,234,567"},
        {"N2", GameUtil::Format("{0:N2}", 9999.999), "10,000.00"},
        {"P1", GameUtil::Format("{0:P1}", 0.125), "12.5 %"},
        {"E2", GameUtil::Format("{0:E2}", 12345.0), "1.23E+004"},
        {"custom 0.00", GameUtil::Format("{0:0.00}", 1.5), "1.50"},
        {"custom 0.##", GameUtil::Format("{0:0.##}", 1.5), "1.5"},
        {"custom 00", GameUtil::Format("{0:00}", 7), "07"},
        {"custom grouping", GameUtil::Format("{0:#,##0}", 12345), "12,345"},
        {"custom literal", GameUtil::Format("{0:0.0 元}", 2.04), "2.0 元"},
        {"large double", GameUtil::Format("{0}", 1e15), "1E+15"},
        {"small double", GameUtil::Format("{0}", 0.00001), "1E-05"},
        {"int64 min", GameUtil::Format("{0}", INT64_MIN), "-9223372036854775808"},
        {"format on text ignored", GameUtil::Format("{0:D2}", "x"), "x"},
        {"aligned and formatted", GameUtil::Format("{0,6:F1}", 2.0), "   2.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.format;
}

TEST(Format, SharedBufferIsPerThreadAndSurvivesNesting) {
    // An argument whose printing formats again must not clobber the outer text.
    EXPECT_EQ(GameUtil::Format("a {0} b {1}", NestedPrinter{}, 2), "a <inner> b 2");

    std::vector<std::thread> threads;
    // Worker threads only count mismatches here, and the check itself is made once on the main
    // thread after they are joined.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i)
                if (GameUtil::Format("{0}-{1}", t, i) != std::to_string(t) + "-" + std::to_string(i)) ++wrong;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
