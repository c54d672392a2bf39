/*
 * Converts between Unix stamps and DateTime ticks, both ways relative to the epoch's tick count.
 * Conversions to stamps share one rounding division; the conversion from a stamp checks its range
 * first.
 */
#include "util/GameUtil.h"

namespace {

// a / b rounded to nearest, halves to even (b > 0).
std::int64_t DivideRoundingHalfToEven(std::int64_t a, std::int64_t b) {
    // C++ division truncates toward zero, so negative values need the step below. For -25 / 10 it
    // turns -2 rest -5 into -3 rest 5; that is a tie, and the odd -3 goes up to -2.
    std::int64_t quotient = a / b;
    std::int64_t remainder = a % b;
    if (remainder < 0) {  // floor division, so the remainder is in [0, b)
        --quotient;
        remainder += b;
    }
    std::int64_t twice = remainder * 2;
    if (twice > b || (twice == b && (quotient & 1) != 0)) ++quotient;
    return quotient;
}

}  // namespace

DateTime GameUtil::Time::GetDateTimeByTimeStamp(std::int64_t timeStamp, bool isMilliseconds) {
    std::int64_t unit = isMilliseconds ? DateTime::TicksPerMillisecond : DateTime::TicksPerSecond;
    // Out-of-calendar stamps (bad server data) clamp instead of overflowing.
    std::int64_t lowest = -DateTime::UnixEpochTicks / unit;
    // The limits are divided down to stamp units, so the range check needs no multiplication that
    // could overflow, and the product below stays within the calendar.
    std::int64_t highest = (DateTime::MaxTicks - DateTime::UnixEpochTicks) / unit;
    if (timeStamp < lowest) return DateTime::MinValue();
    if (timeStamp > highest) return DateTime::MaxValue();
    return DateTime::UnixEpoch().AddTicks(timeStamp * unit);
}

// Because of the rounding, 1.5 seconds past the epoch gives 2, and so does 2.5.
std::int64_t GameUtil::Time::GetTimeStampByDateTime(DateTime dateTime) {
    return DivideRoundingHalfToEven(dateTime.ticks - DateTime::UnixEpochTicks, DateTime::TicksPerSecond);
}

std::int64_t GameUtil::Time::GetTimeStampByUtcNow() { return GetTimeStampByDateTime(DateTime::UtcNow()); }

std::int64_t GameUtil::Time::GetMillisecondsByUtcNow() {
    return DivideRoundingHalfToEven(DateTime::UtcNow().ticks - DateTime::UnixEpochTicks, DateTime::TicksPerMillisecond);
}
