/*
 * Checks the random generator: its exact output for a known seed, repeatable sequences, and the
 * bounds of its integer and float ranges. Seeds are fixed, so even the statistical checks give the
 * same result on every run.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>

namespace {

TEST(Random, MatchesThePublishedGeneratorOutput) {
    // The reference generator's first outputs for state seed 42, stream 54.
    engine::Random random(0);
    random.Seed(42, 54);
    const std::array<std::uint32_t, 6> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                   0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (std::uint32_t value : expected) EXPECT_EQ(random.NextU32(), value);
}

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
    engine::Random a(2024), b(2024), c(2025);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        // Once a difference is found, the short circuit stops drawing from c; one is enough.
        differs = differs || x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
    const float first = [] {
        engine::Random fresh(99);
        return fresh.Value();
    }();
    // This generator has already made 100 draws, so matching a fresh one shows that seeding
    // discards its position.
    a.Seed(99);
    EXPECT_EQ(a.Value(), first);
    EXPECT_EQ(a.SeedValue(), 99u);
}

TEST(Random, IntegerRangesAreUniformAndExcludeTheTop) {
    engine::Random random(1);
    std::array<int, 5> counts{};
    constexpr int kDraws = 50000;
    for (int i = 0; i < kDraws; ++i) {
        const int value = random.Range(1, 6);
        // Must stop the test on failure, because the value becomes an array index below.
        ASSERT_GE(value, 1);
        ASSERT_LT(value, 6);
        ++counts[static_cast<std::size_t>(value - 1)];
    }
    // Expects 10000 of each value, give or take 1000.
    for (int count : counts) EXPECT_NEAR(count, kDraws / 5, kDraws / 50) << "each of 1..5 about a fifth";

    struct Case {
        int min, max, expected;
    };
    // An empty or reversed range gives its minimum; -3 to -2 holds only -3, as the top is
    // excluded.
    const Case degenerate[] = {{5, 5, 5}, {5, 3, 5}, {-3, -2, -3}};
    for (const Case& test : degenerate) EXPECT_EQ(random.Range(test.min, test.max), test.expected);
    for (int i = 0; i < 1000; ++i) {
        // The width of this range, 2^32 - 1, doesn't fit in an int.
        const int wide = random.Range(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
        const int negative = random.Range(-10, -5);
        EXPECT_TRUE(negative >= -10 && negative < -5) << negative;
    }
}

TEST(Random, FloatsStayInsideTheirRange) {
    engine::Random random(3);
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        // In float, 2 + 0.5 * v can round up to 2.5 for v just below 1, so the open top needs its
        // own check.
        const float ranged = random.Range(2.0f, 2.5f);
        ASSERT_GE(ranged, 2.0f);
        ASSERT_LT(ranged, 2.5f);
    }
    // About 200 of the 20000 draws should fall in each outer hundredth.
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_EQ(random.Range(1.5f, 1.5f), 1.5f);
    EXPECT_EQ(random.Range(3.0f, 1.0f), 3.0f);
}

}  // namespace
