#pragma once
// A calendar value counted in 100-nanosecond ticks since 0001-01-01 00:00:00, read as UTC by convention.

#include <chrono>
#include <compare>
#include <cstdint>

struct DateTime {
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    std::int64_t ticks = 0;

    static constexpr DateTime UnixEpoch() { return {UnixEpochTicks}; }
    // The current UTC time.
    static DateTime UtcNow() {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return {UnixEpochTicks + std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(since).count()};
    }
    static constexpr DateTime FromUnixSeconds(std::int64_t seconds) { return {UnixEpochTicks + seconds * TicksPerSecond}; }
    static constexpr DateTime FromUnixMilliseconds(std::int64_t ms) { return {UnixEpochTicks + ms * TicksPerMillisecond}; }

    constexpr DateTime AddSeconds(std::int64_t seconds) const { return {ticks + seconds * TicksPerSecond}; }
    constexpr DateTime AddMilliseconds(std::int64_t ms) const { return {ticks + ms * TicksPerMillisecond}; }

    friend constexpr bool operator==(DateTime, DateTime) = default;
    friend constexpr auto operator<=>(DateTime, DateTime) = default;
};
