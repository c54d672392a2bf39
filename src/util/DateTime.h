#pragma once
// A calendar value counted in 100-nanosecond ticks since 0001-01-01 00:00:00, read as UTC by convention.

#include <chrono>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <string>

struct DateTime {
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
    // 9999-12-31 23:59:59.9999999, the last value a calendar date can take.
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;

    std::int64_t ticks = 0;

    static constexpr DateTime MinValue() { return {0}; }
    static constexpr DateTime MaxValue() { return {MaxTicks}; }
    static constexpr DateTime UnixEpoch() { return {UnixEpochTicks}; }
    // The current UTC time.
    static DateTime UtcNow() {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return {UnixEpochTicks + std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(since).count()};
    }
    static constexpr DateTime FromUnixSeconds(std::int64_t seconds) { return {UnixEpochTicks + seconds * TicksPerSecond}; }
    static constexpr DateTime FromUnixMilliseconds(std::int64_t ms) { return {UnixEpochTicks + ms * TicksPerMillisecond}; }
    // A calendar date and time of day (proleptic Gregorian); the caller passes valid fields.
    static constexpr DateTime Create(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                     int millisecond = 0) {
        std::int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1, 1, 1);
        return {days * TicksPerDay + ((hour * 60LL + minute) * 60 + second) * TicksPerSecond +
                millisecond * TicksPerMillisecond};
    }

    constexpr DateTime AddSeconds(std::int64_t seconds) const { return {ticks + seconds * TicksPerSecond}; }
    constexpr DateTime AddMilliseconds(std::int64_t ms) const { return {ticks + ms * TicksPerMillisecond}; }
    constexpr DateTime AddTicks(std::int64_t more) const { return {ticks + more}; }

    // "yyyy-MM-dd HH:mm:ss.fffffff", for logs and test messages.
    std::string ToString() const {
        std::int64_t days = ticks / TicksPerDay;
        std::int64_t rest = ticks % TicksPerDay;
        // Civil date from days since 0001-01-01 (H. Hinnant's algorithm, shifted to start in March).
        std::int64_t z = days + DaysFromCivil(1, 1, 1) + 719468;
        std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        std::int64_t doe = z - era * 146097;
        std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        std::int64_t mp = (5 * doy + 2) / 153;
        std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
        std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
        std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
        char text[160];  // room for any int64 fields, to keep the compiler sure
        std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld.%07lld", (long long)year,
                      (long long)month, (long long)day, (long long)(rest / (3600 * TicksPerSecond)),
                      (long long)(rest / (60 * TicksPerSecond) % 60), (long long)(rest / TicksPerSecond % 60),
                      (long long)(rest % TicksPerSecond));
        return text;
    }

    friend constexpr bool operator==(DateTime, DateTime) = default;
    friend constexpr auto operator<=>(DateTime, DateTime) = default;

private:
    // Days from 1970-01-01 to the given civil date.
    static constexpr std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
        y -= m <= 2 ? 1 : 0;
        std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        std::int64_t yoe = y - era * 400;
        std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
        std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    }
};
