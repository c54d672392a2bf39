/*
 * Builds random strings one character at a time, seeding a new generator from a UUID for each
 * character. No generator state is kept between calls.
 */
#include "util/RandomStringBuilder.h"

#include "util/GameUtil.h"

#include <functional>
#include <random>

namespace {

// A fresh generator seeded from a new random UUID, so no two draws share a seed.
std::mt19937 FreshGenerator() { return std::mt19937(static_cast<std::mt19937::result_type>(std::hash<std::string>{}(GameUtil::GetUUID()))); }

// The distribution includes both ends, hence the minus one; `below` must be at least 1.
int Draw(std::mt19937& generator, int below) { return std::uniform_int_distribution<int>(0, below - 1)(generator); }

}  // namespace

std::string RandomStringBuilder::CreateNum(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        std::mt19937 generator = FreshGenerator();
        text += char('0' + Draw(generator, 10));
    }
    return text;
}

std::string RandomStringBuilder::Create(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        std::mt19937 generator = FreshGenerator();
        // The kind and the character come from successive draws of the same generator. A given
        // digit has a chance of 1 in 30, a given letter 1 in 78.
        switch (Draw(generator, 3)) {
            case 0: text += char('0' + Draw(generator, 10)); break;
            case 1: text += char('a' + Draw(generator, 26)); break;
            default: text += char('A' + Draw(generator, 26)); break;
        }
    }
    return text;
}
