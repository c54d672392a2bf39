#pragma once
// The two wall clocks of the battle mode: UTC milliseconds (the video cool-down) and the local wall clock read
// as if it were UTC, in seconds (the calendar day of the counters). Tests set them; by default they read the
// system clock and time zone.

#include <cstdint>
#include <functional>

struct BattleClock {
    static int64_t UtcMilliseconds();
    static int64_t LocalSeconds();
    // The local calendar day of a LocalSeconds() value (days since 1970-01-01).
    static int64_t LocalDay(int64_t localSeconds);

    // Replaces the clocks (an empty function goes back to the system's); the local one follows `utcMs` at
    // `offsetSeconds` from UTC.
    static void SetForTests(std::function<int64_t()> utcMs, int64_t offsetSeconds);
};
