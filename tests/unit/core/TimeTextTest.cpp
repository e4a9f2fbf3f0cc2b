/*
 * Checks the way from a time of day to text and back in several regional formats, and the
 * on-screen text for positions of any size. Seconds pass through RefTimeToTime() to TimeText(),
 * and typed text through ParseTimeText() and TimeToRefTime() back to seconds. The helpers
 * timeOfDay() and parsedSeconds() wrap these two directions, so the tables can hold plain seconds.
 */
#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "TestTimes.h"
#include "core/Errors.h"
#include "core/TimeValues.h"
#include "unit/core/Printers.h"

namespace {

constexpr int Hour = 3600;

const RegionalTimeFormat TwentyFourZero{};
const RegionalTimeFormat TwentyFour{.hourLeadingZero = false};
// Together these two cover a marker after the time without a leading zero, and a marker before it
// with one.
const RegionalTimeFormat TwelveAfter{.hourLeadingZero = false, .twelveHour = true};
const RegionalTimeFormat TwelveBefore{.twelveHour = true, .markerBeforeTime = true};
// A region with its own separators and markers.
const RegionalTimeFormat Regional{.hourLeadingZero = false,
                                  .timeSeparator = QStringLiteral("."),
                                  .twelveHour = true,
                                  .amMarker = QStringLiteral("vorm."),
                                  .pmMarker = QStringLiteral("nachm."),
                                  .decimalSeparator = QStringLiteral(",")};

// Works only for seconds within one day, since RefTimeToTime() throws outside it.
double timeOfDay(int seconds) {
    return RefTimeToTime(seconds * Second);
}

// Turns a rejected text into an empty result, so that failures can stand in the same tables as
// values. Other exceptions pass through and fail the test.
std::optional<int> parsedSeconds(const QString &text, const RegionalTimeFormat &format) {
    try {
        return static_cast<int>(TimeToRefTime(ParseTimeText(text, format)) / Second);
    } catch (const EConvertError &) {
        return std::nullopt;
    }
}

TEST(TimeText, FollowsEachKindOfRegionalFormat) {
    // Midnight and noon are the edges of the 12-hour clock: hour 0 is written as 12 AM and hour 12
    // as 12 PM. In the last row 23 h and 60 s become 11.01.00 with the afternoon marker.
    const struct {
        const RegionalTimeFormat &format;
        int seconds;
        const char *text;
    } cases[] = {
        {TwentyFourZero, 5, "00:00:05"},
        {TwentyFourZero, 13 * Hour + 62, "13:01:02"},
        {TwentyFourZero, 86'399, "23:59:59"},
        {TwentyFour, 5, "0:00:05"},
        {TwentyFour, 10 * Hour, "10:00:00"},
        {TwelveAfter, 5, "12:00:05 AM"},
        {TwelveAfter, 11 * Hour + 3599, "11:59:59 AM"},
        {TwelveAfter, 12 * Hour, "12:00:00 PM"},
        {TwelveAfter, 13 * Hour, "1:00:00 PM"},
        {TwelveBefore, 5, "AM 12:00:05"},
        {TwelveBefore, 13 * Hour, "PM 01:00:00"},
        {Regional, 23 * Hour + 60, "11.01.00 nachm."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimeText(timeOfDay(c.seconds), c.format), QString::fromUtf8(c.text));
    }
}

TEST(TimeText, TwelveHourFormatWithoutMarkersUsesEnglishOnes) {
    // The format is still a 12-hour one, and without any marker 1:00 and 13:00 would look the
    // same. Reading must accept the same substitute.
    RegionalTimeFormat format = TwelveAfter;
    format.amMarker.clear();
    format.pmMarker.clear();
    EXPECT_EQ(TimeText(timeOfDay(13 * Hour), format), QStringLiteral("1:00:00 PM"));
    EXPECT_EQ(parsedSeconds(QStringLiteral("1:00:00 PM"), format), 13 * Hour);
}

TEST(TimeText, EveryTextOfADayReadsBackToItsSecond) {
    for (const RegionalTimeFormat *format :
         {&TwentyFourZero, &TwentyFour, &TwelveAfter, &TwelveBefore, &Regional}) {
        for (int s = 0; s < 86'400; ++s) {
            const QString text = TimeText(timeOfDay(s), *format);
            // ASSERT stops at the first bad second, where EXPECT could report up to 86,400 for
            // each format.
            ASSERT_EQ(parsedSeconds(text, *format), s) << text.toStdString();
        }
    }
}

// A single number is read as hours, and a fraction of up to three digits after the seconds is
// dropped. Markers are accepted in any case and on either side, though the format used is a
// 24-hour one, but not on both sides at once. With a marker the hour must be 1 to 12, so "0 AM"
// and "13 PM" fail.
TEST(TimeText, ReadsWhatAUserTypes) {
    const struct {
        const char *text;
        std::optional<int> seconds;
    } cases[] = {
        {"1:02:03", Hour + 123},
        {"01:02", Hour + 120},
        {"1", Hour},
        {" 1 : 02 : 03 ", Hour + 123},
        {"1:02:03.999", Hour + 123},
        {"1 pm", 13 * Hour},
        {"Pm 1:00", 13 * Hour},
        {"1:02:03 pM", 13 * Hour + 123},
        {"12 am", 0},
        {"12:00:05 AM", 5},
        {"12 PM", 12 * Hour},
        {"23:59:59", 86'399},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1:02:", std::nullopt},
        {"24:00", std::nullopt},
        {"0 AM", std::nullopt},
        {"13 PM", std::nullopt},
        {"1:60", std::nullopt},
        {"1:00:60", std::nullopt},
        {"1:00:00.1000", std::nullopt},
        {"1:00:00 x", std::nullopt},
        {"AM 1 PM", std::nullopt},
        {"1:02:03:04", std::nullopt},
        {"1.5", std::nullopt},
        {"-1:00", std::nullopt},
        {"99999999999:00", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsedSeconds(QString::fromUtf8(c.text), TwentyFour), c.seconds);
    }
}

TEST(TimeText, ReadsTheTextAsItGrowsCharacterByCharacter) {
    // Half-typed text switches between valid and invalid: a trailing separator is an error until a
    // digit follows. "0:01:3" already counts as 63 seconds before the last digit makes it 90.
    const struct {
        const char *text;
        std::optional<int> seconds;
    } steps[] = {{"0", 0},       {"0:", std::nullopt},    {"0:0", 0},
                 {"0:01", 60},   {"0:01:", std::nullopt}, {"0:01:3", 63},
                 {"0:01:30", 90}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.text);
        EXPECT_EQ(parsedSeconds(QString::fromUtf8(step.text), TwentyFour), step.seconds);
    }
}

TEST(TimeText, ReadsTheRegionsOwnSeparatorsAndMarkersInAnyCase) {
    // 2 minutes and 3 seconds give the 123, and the afternoon marker lifts hour 1 to 13. English
    // markers are understood as well, but a colon is not when the region separates with a dot.
    EXPECT_EQ(parsedSeconds(QStringLiteral("1.02.03,5 NACHM."), Regional), 13 * Hour + 123);
    EXPECT_EQ(parsedSeconds(QStringLiteral("vorm. 12.00"), Regional), 0);
    EXPECT_EQ(parsedSeconds(QStringLiteral("1.02 PM"), Regional), 13 * Hour + 120);
    EXPECT_EQ(parsedSeconds(QStringLiteral("1:02"), Regional), std::nullopt);
}

TEST(TimeText, BadTypedTimeNamesTheText) {
    try {
        ParseTimeText(QStringLiteral("1:xx"), TwentyFour);
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'1:xx' ist keine gültige Zeit"));
    }
}

TEST(OsdTimeText, ShowsPositionsOutsideOneDayWithoutFailing) {
    constexpr RefTime max = std::numeric_limits<RefTime>::max();
    constexpr RefTime min = std::numeric_limits<RefTime>::min();
    // Hours run on past 23, and outside the day the 12-hour formats drop their marker. Parts of a
    // second are cut toward zero, so half a second below zero shows no minus sign. The smallest
    // value has no positive counterpart in 64 bits, yet must print the same digits as the largest.
    const struct {
        RefTime position;
        const RegionalTimeFormat &format;
        const char *text;
    } cases[] = {
        {5 * Second, TwelveAfter, "12:00:05 AM"},
        {-Second / 2, TwentyFour, "0:00:00"},
        {25 * Hour * Second, TwentyFour, "25:00:00"},
        {24 * Hour * Second, TwelveAfter, "24:00:00"},
        {24 * Hour * Second, TwentyFourZero, "24:00:00"},
        {-Second, TwentyFour, "-0:00:01"},
        {-Second, TwelveBefore, "-00:00:01"},
        {-(Hour + 2) * Second - 1, TwentyFour, "-1:00:02"},
        {36 * Hour * Second, Regional, "36.00.00"},
        {max, TwentyFour, "256204778:48:05"},
        {min, TwentyFour, "-256204778:48:05"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OsdTimeText(c.position, c.format), QString::fromUtf8(c.text));
    }
}

} // namespace
