/*
 * Implements a 64-bit linear congruential generator whose output is scrambled down to 32 bits,
 * plus the mappings to integer and float ranges. Every result comes from NextU32, so the number of
 * draws a call makes is part of the reproducible sequence.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
}  // namespace

void Random::Seed(std::uint64_t seed, std::uint64_t stream) {
    seed_ = seed;
    // The forced low bit keeps the increment odd, which the generator needs for its full 2^64
    // period.
    increment_ = (stream << 1u) | 1u;
    state_ = 0;
    NextU32();
    state_ += seed;
    NextU32();
}

std::uint32_t Random::NextU32() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + increment_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    // The mask keeps the left shift below 32: for rotation 0 both shifts are 0 and the value
    // passes unchanged.
    return (xorshifted >> rotation) | (xorshifted << ((0u - rotation) & 31u));
}

std::uint64_t Random::NextU64() {
    // Drawn in its own statement because the operands of | have no fixed evaluation order.
    const std::uint64_t high = NextU32();
    return (high << 32) | NextU32();
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened first, since maxExclusive - min can overflow int.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Multiply-and-reject: unbiased for every span, one draw almost always.
    std::uint64_t product = std::uint64_t{NextU32()} * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        // This is 2^32 mod span, the count of low words to reject: for span 6 it is 4, so low
        // values 0 to 3 are redrawn.
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = std::uint64_t{NextU32()} * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(product >> 32));
}

float Random::Value() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) {
    // Written as a negation so that a NaN bound also returns min, without using a draw.
    if (!(max > min)) return min;
    const double value = static_cast<double>(min) + (static_cast<double>(max) - min) * Value();
    auto result = static_cast<float>(value);
    if (result >= max) result = std::nextafter(max, min);  // rounding must not reach the excluded end
    return result;
}

}  // namespace engine
