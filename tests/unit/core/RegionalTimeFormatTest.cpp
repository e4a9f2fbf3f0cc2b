/*
 * Checks how a time format is derived from the strings a locale supplies, and then from real
 * locales. The table feeds fromLangInfo() directly and so needs no installed locale, while the
 * later tests call fromLocale(), one of them under a changed environment.
 */
#include "core/RegionalTimeFormat.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "unit/core/Printers.h"

namespace {

// "%r" stands for the locale's own 12-hour format. The Japanese row has its marker in front only
// in the 12-hour text, but the 24-hour text is in use, so markerBeforeTime stays false. "%P" turns
// the markers to lower case, and an empty radix leaves the default decimal point.
TEST(RegionalTimeFormat, WorksTheFormatOutOfTheLocaleStrings) {
    const struct {
        const char *name;
        const char *timeFormat;
        const char *timeFormatAmPm;
        const char *am;
        const char *pm;
        const char *radix;
        RegionalTimeFormat expected;
    } cases[] = {
        {"C", "%H:%M:%S", "%I:%M:%S %p", "AM", "PM", ".", {}},
        {"en_US", "%r", "%I:%M:%S %p", "AM", "PM", ".", {.twelveHour = true}},
        {"de_DE", "%T", "", "", "", ",", {.amMarker = "", .pmMarker = "", .decimalSeparator = ","}},
        {"fi_FI",
         "%H.%M.%S",
         "",
         "",
         "",
         ",",
         {.timeSeparator = ".", .amMarker = "", .pmMarker = "", .decimalSeparator = ","}},
        {"ja_JP",
         "%H時%M分%S秒",
         "%p%I時%M分%S秒",
         "午前",
         "午後",
         ".",
         {.amMarker = "午前", .pmMarker = "午後"}},
        {"ko_KR 12-hour",
         "%p %I시 %M분 %S초",
         "",
         "오전",
         "오후",
         ".",
         {.twelveHour = true, .amMarker = "오전", .pmMarker = "오후", .markerBeforeTime = true}},
        {"en_GB 12-hour",
         "%l:%M:%S %P %Z",
         "",
         "AM",
         "PM",
         ".",
         {.hourLeadingZero = false, .twelveHour = true, .amMarker = "am", .pmMarker = "pm"}},
        {"ar_EG",
         "%Z %I:%M:%S %p",
         "",
         "ص",
         "م",
         ".",
         {.twelveHour = true, .amMarker = "ص", .pmMarker = "م"}},
        {"unpadded flag", "%-H:%M:%S", "", "AM", "PM", ".", {.hourLeadingZero = false}},
        {"space padded", "%k:%M:%S", "", "AM", "PM", ".", {.hourLeadingZero = false}},
        {"%r without a 12-hour format", "%r", "", "AM", "PM", ".", {.twelveHour = true}},
        {"marker alone", "%H:%M %p", "", "AM", "PM", ".", {.twelveHour = true}},
        {"no hours", "%M", "", "AM", "PM", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegionalTimeFormat::fromLangInfo(
                      QString::fromUtf8(c.timeFormat), QString::fromUtf8(c.timeFormatAmPm),
                      QString::fromUtf8(c.am), QString::fromUtf8(c.pm), QString::fromUtf8(c.radix)),
                  c.expected);
    }
}

// Restores one environment variable when the test ends.
class ScopedEnv {
public:
    // The old value is copied because setenv() may invalidate the pointer from getenv(). The name
    // is kept as a pointer only, so it must outlive the object, as a literal does.
    ScopedEnv(const char *name, const char *value) : m_name(name) {
        if (const char *old = std::getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

TEST(RegionalTimeFormat, CLocaleGivesTwentyFourHoursWithColons) {
    // LC_ALL overrides the other locale variables. The object needs a name, since a temporary
    // would restore the old value before fromLocale() runs.
    const ScopedEnv all("LC_ALL", "C");
    const RegionalTimeFormat format = RegionalTimeFormat::fromLocale();
    EXPECT_FALSE(format.twelveHour);
    EXPECT_TRUE(format.hourLeadingZero);
    EXPECT_EQ(format.timeSeparator, QStringLiteral(":"));
    EXPECT_EQ(format, RegionalTimeFormat{});
    EXPECT_EQ(RegionalTimeFormat::fromLocale("POSIX"), RegionalTimeFormat{});
}

TEST(RegionalTimeFormat, UnknownLocaleFallsBackToC) {
    EXPECT_EQ(RegionalTimeFormat::fromLocale("xx_NOWHERE.UTF-8"), RegionalTimeFormat{});
}

} // namespace
