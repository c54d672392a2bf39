#pragma once
// Chance for the game rules (seedable, shared by the request threads) and unguessable tokens.

#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace refserver {

class Random {
public:
    // seed 0 = from the system's random source.
    explicit Random(uint64_t seed);

    // Uniform in [low, high]; low when high < low.
    int64_t Between(int64_t low, int64_t high);
    // True with probability p (0 never, 1 always).
    bool Chance(double p);
    // A positive 62-bit number (group signatures).
    int64_t Signature();

    // 32 bytes from the system's cryptographic source, as 64 hex digits. Never from the seeded generator.
    static std::string Token();

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

}  // namespace refserver
