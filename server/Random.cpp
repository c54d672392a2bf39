/*
 * Draws game chance from one mutex-guarded Mersenne Twister, repeatable by seed, and tokens
 * straight from OpenSSL without touching that engine.
 */
#include "server/Random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace refserver {
namespace {

// Falls back to the standard library's device when OpenSSL cannot deliver.
uint64_t SystemSeed() {
    uint64_t seed = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) {
        seed = std::random_device{}();
    }
    return seed;
}

}  // namespace

Random::Random(uint64_t seed) : engine_(seed ? seed : SystemSeed()) {}

int64_t Random::Between(int64_t low, int64_t high) {
    if (high <= low) return low;
    std::lock_guard lock(mutex_);
    return std::uniform_int_distribution<int64_t>(low, high)(engine_);
}

// The limits are answered without a draw, so they do not advance the seeded sequence.
bool Random::Chance(double p) {
    if (p <= 0.0) return false;
    if (p >= 1.0) return true;
    std::lock_guard lock(mutex_);
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_) < p;
}

int64_t Random::Signature() {
    std::lock_guard lock(mutex_);
    // The shift leaves 62 bits, and setting the lowest makes the number odd, so never 0.
    return int64_t(engine_() >> 2) | 1;
}

std::string Random::Token() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("the system's random source failed");
    static const char* digits = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first: byte 0xA7 gives "a7".
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

}  // namespace refserver
