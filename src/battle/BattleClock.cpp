/*
 * Supplies the battle mode's UTC and local time from the system or from a replacement set by
 * tests. Both clocks check the same override on every call.
 */
#include "battle/BattleClock.h"

#include "util/GameUtil.h"

#include <ctime>
#include <utility>

namespace {

struct Override {
    std::function<int64_t()> utcMs;
    int64_t offsetSeconds = 0;
};

Override& Clocks() {
    static Override clocks;
    return clocks;
}

// Rounds down where plain division rounds towards zero: -1 / 86400 is 0, but here -1, the day
// before 1970.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

int64_t BattleClock::UtcMilliseconds() {
    if (Clocks().utcMs) return Clocks().utcMs();
    return GameUtil::Time::GetMillisecondsByUtcNow();
}

int64_t BattleClock::LocalSeconds() {
    if (Clocks().utcMs) return FloorDiv(Clocks().utcMs(), 1000) + Clocks().offsetSeconds;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // timegm reads the local fields as UTC, so dividing by 86400 changes day at local midnight.
    return static_cast<int64_t>(timegm(&local));
}

int64_t BattleClock::LocalDay(int64_t localSeconds) { return FloorDiv(localSeconds, 86400); }

void BattleClock::SetForTests(std::function<int64_t()> utcMs, int64_t offsetSeconds) {
    Clocks().utcMs = std::move(utcMs);
    Clocks().offsetSeconds = offsetSeconds;
}
