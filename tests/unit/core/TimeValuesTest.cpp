/*
 * Checks the conversions between positions, times of day and whole seconds, mostly at their
 * limits. A position counts 10,000,000 units a second, and a time of day is a double holding a
 * fraction of one day. Going to a time of day fails with an error outside the day, while going to
 * 32-bit seconds stops at the nearest limit.
 */
#include "core/TimeValues.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "TestTimes.h"
#include "core/Errors.h"
#include "unit/core/Printers.h"

namespace {

constexpr RefTime Day = 86'400 * Second;

double timeOfDay(double seconds) {
    return seconds / 86'400.0;
}

struct ConversionCase {
    RefTime position;
    std::optional<int> seconds; // none: the conversion fails
    const char *text;           // 24-hour text without leading zero
};

TEST(TimeValues, ConvertsPositionsWithinOneDayAndFailsOutsideIt) {
    const RegionalTimeFormat plain{.hourLeadingZero = false};
    // The accepted range runs from just above minus one second, which is cut to 0, up to the last
    // unit before 24 hours. The row with 2^32 + 5 seconds would pass as 5 seconds if the count
    // were cut to 32 bits.
    const ConversionCase cases[] = {
        {Day - 1, 86'399, "23:59:59"},
        {Day, std::nullopt, nullptr},
        {30 * Second - 1, 29, "0:00:29"},
        {0, 0, "0:00:00"},
        {-Second / 2, 0, "0:00:00"},
        {-Second + 1, 0, "0:00:00"},
        {-Second, std::nullopt, nullptr},
        {(std::int64_t{1} << 32) * Second + 5 * Second, std::nullopt, nullptr},
        {std::numeric_limits<RefTime>::max(), std::nullopt, nullptr},
        {std::numeric_limits<RefTime>::min(), std::nullopt, nullptr},
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(c.position);
        if (c.seconds) {
            const double value = RefTimeToTime(c.position);
            // Compares the doubles exactly, so the conversion must produce the very same value as
            // seconds / 86,400.
            EXPECT_EQ(value, timeOfDay(*c.seconds));
            EXPECT_EQ(TimeText(value, plain), QString::fromLatin1(c.text));
        } else {
            try {
                RefTimeToTime(c.position);
                ADD_FAILURE() << "no error";
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("Ungültiges Argument zum Codieren der Uhrzeit"));
            }
        }
    }
}

// Whole days and the sign are ignored: -3.5 leaves half a day, which is 12 hours. The value is
// rounded to milliseconds before they are dropped, so 62.9999 s becomes 63 s while 62.75 s becomes
// 62 s.
TEST(TimeValues, TimeOfDayGivesWholeSecondsWithMillisecondsDropped) {
    const struct {
        double timeOfDay;
        RefTime expected;
    } cases[] = {
        {timeOfDay(62.75), 62 * Second},
        {timeOfDay(62.9999), 63 * Second}, // rounds to 63.000 s first
        {timeOfDay(-62.75), 62 * Second},
        {1.0 + timeOfDay(5), 5 * Second},
        {1.0, 0},
        {-3.5, 12 * 3600 * Second},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.timeOfDay);
        EXPECT_EQ(TimeToRefTime(c.timeOfDay), c.expected);
    }
    // For a huge input only the form of the result is fixed: a whole second within one day.
    const RefTime huge = TimeToRefTime(1e300);
    EXPECT_GE(huge, 0);
    EXPECT_LT(huge, Day);
    EXPECT_EQ(huge % Second, 0);
}

TEST(TimeValues, EveryPositionOfADayRoundTripsToItsWholeSecond) {
    for (RefTime s = 0; s < 86'400; ++s) {
        ASSERT_EQ(TimeToRefTime(RefTimeToTime(s * Second)), s * Second) << s;
        // The last unit of a second must fall back to the start of that second. Most fractions of
        // a day are inexact in a double, so cutting without rounding could land one second too
        // low.
        ASSERT_EQ(TimeToRefTime(RefTimeToTime(s * Second + Second - 1)), s * Second) << s;
    }
}

TEST(TimeValues, WholeSecondsTruncateTowardZeroAndSaturateAt32Bits) {
    constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
    constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
    // Cutting goes toward zero on both sides: one unit short of 3 seconds gives 2, and one unit
    // short of -3 gives -2. Values beyond 32 bits stay at the limit, so 2^32 + 5 seconds does not
    // wrap round to 5.
    const struct {
        RefTime position;
        std::int32_t seconds;
    } cases[] = {
        {3 * Second - 1, 2},
        {-Second / 2, 0},
        {-3 * Second + 1, -2},
        {std::int64_t{i32max} * Second + Second - 1, i32max},
        {(std::int64_t{i32max} + 1) * Second, i32max},
        {(std::int64_t{1} << 32) * Second + 5 * Second, i32max},
        {std::int64_t{i32min} * Second, i32min},
        {(std::int64_t{i32min} - 1) * Second, i32min},
        {std::numeric_limits<RefTime>::max(), i32max},
        {std::numeric_limits<RefTime>::min(), i32min},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(RefTimeToSeconds(c.position), c.seconds);
    }
    // The product needs 64 bits: 2,147,483,647 times 10,000,000 must not be calculated in 32.
    EXPECT_EQ(SecondsToRefTime(i32max), std::int64_t{21'474'836'470'000'000});
    EXPECT_EQ(SecondsToRefTime(i32min), std::int64_t{-21'474'836'480'000'000});
    EXPECT_EQ(SecondsToRefTime(42), 42 * Second);
}

} // namespace
