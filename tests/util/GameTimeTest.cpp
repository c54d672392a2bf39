/*
 * Checks the conversions between dates and Unix time stamps, in seconds and milliseconds,
 * including rounding, dates before 1970 and stamps beyond the calendar.
 */
#include "util/GameUtil.h"

#include <gtest/gtest.h>

namespace {

using Time = GameUtil::Time;

TEST(GameTime, TimeStampRoundsToNearestSecondHalvesToEven) {
    struct Case {
        DateTime value;
        std::int64_t expected;
    };
    const DateTime epoch = DateTime::UnixEpoch();
    // A second is 10,000,000 ticks. Halves go to the even neighbour, so 1.5 and 2.5 both give 2,
    // and -1.5 and -2.5 both give -2. One tick past the half is enough to tip -2.5 over to -3.
    const Case cases[] = {
        {DateTime::Create(1970, 1, 1, 0, 0, 1, 500), 2},
        {DateTime::Create(1970, 1, 1, 0, 0, 2, 500), 2},
        {DateTime::Create(1970, 1, 1, 0, 0, 2, 501), 3},
        {DateTime::Create(1970, 1, 1, 0, 0, 2, 499), 2},
        {epoch.AddTicks(-5'000'000), 0},   // -0.5 s
        {epoch.AddTicks(-15'000'000), -2},  // -1.5 s
        {epoch.AddTicks(-25'000'000), -2},  // -2.5 s
        {epoch.AddTicks(-25'000'001), -3},
        {DateTime::Create(2024, 2, 29, 12, 0, 0), 1709208000},
    };
    for (const Case& c : cases) EXPECT_EQ(Time::GetTimeStampByDateTime(c.value), c.expected) << c.value.ToString();
}

TEST(GameTime, StampToDateTimeBySecondsOrMilliseconds) {
    EXPECT_EQ(Time::GetDateTimeByTimeStamp(60, false).ToString(), "1970-01-01 00:01:00.0000000");
    // The same 60 read as milliseconds is 0.06 seconds.
    EXPECT_EQ(Time::GetDateTimeByTimeStamp(60, true).ToString(), "1970-01-01 00:00:00.0600000");
    EXPECT_EQ(Time::GetDateTimeByTimeStamp(1709208000, false), DateTime::Create(2024, 2, 29, 12));
    EXPECT_EQ(Time::GetDateTimeByTimeStamp(-86400, false).ToString(), "1969-12-31 00:00:00.0000000");
    // Nonsense stamps stay inside the calendar instead of overflowing the tick count.
    EXPECT_EQ(Time::GetDateTimeByTimeStamp(INT64_MAX, false), DateTime::MaxValue());
    EXPECT_EQ(Time::GetDateTimeByTimeStamp(INT64_MIN, true), DateTime::MinValue());
}

TEST(GameTime, RoundTripsThroughTheCalendar) {
    // The last two stamps are 9999-12-31 23:59:59 and 0001-01-01 00:00:00, the far ends of the
    // calendar.
    for (std::int64_t stamp : {0LL, 1LL, 1700000000LL, 253402300799LL, -62135596800LL})
        EXPECT_EQ(Time::GetTimeStampByDateTime(Time::GetDateTimeByTimeStamp(stamp, false)), stamp);
}

TEST(GameTime, NowAgreesInSecondsAndMilliseconds) {
    std::int64_t ms = Time::GetMillisecondsByUtcNow();
    std::int64_t seconds = Time::GetTimeStampByUtcNow();
    EXPECT_GT(ms, 1'600'000'000'000);
    // The clock is read twice and the division drops the fraction, so a difference of one second
    // is allowed.
    EXPECT_LE(std::abs(seconds - ms / 1000), 1);
}

}  // namespace
