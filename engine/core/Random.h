#pragma once
// The one seedable random generator of the program (PCG32). Same seed and same calls give the same results on
// every machine and standard library: the mappings to ranges are written here, not taken from <random>.

#include <cstdint>

namespace engine {

class Random {
public:
    // The stream every game generator uses; other streams exist for checking against the reference generator.
    static constexpr std::uint64_t kDefaultStream = 721347520444481703ULL;

    explicit Random(std::uint64_t seed = 0) { Seed(seed); }

    // Restarts the sequence.
    void Seed(std::uint64_t seed, std::uint64_t stream = kDefaultStream);
    std::uint64_t SeedValue() const { return seed_; }

    std::uint32_t NextU32();
    std::uint64_t NextU64();

    // A uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // A uniform float in [min, max); min when the range is empty.
    float Range(float min, float max);
    // A uniform float in [0, 1), in steps of 2^-24.
    float Value();

private:
    std::uint64_t seed_ = 0;
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 1;
};

}  // namespace engine
