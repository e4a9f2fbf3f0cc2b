#pragma once

#include <cstdint>

#include <QString>

#include "core/RefTime.h"
#include "core/RegionalTimeFormat.h"

// Media time values: reference times (RefTime, 100 ns units), whole seconds, time-of-day
// values (the fraction of one day as a double, 0.5 at 12:00:00) and the time text.
// Plain functions of their arguments; any thread.

// Whole seconds of a reference time, truncated toward zero (3 s less one unit gives 2,
// half a second below zero gives 0). Counts beyond the 32-bit range saturate at its
// ends, so a huge position never wraps into a small one.
std::int32_t RefTimeToSeconds(RefTime refTime);

// The reference time of whole seconds (a 64-bit product; cannot overflow).
RefTime SecondsToRefTime(std::int32_t seconds);

// The time-of-day value of the reference time's whole seconds. Throws EConvertError
// "Ungültiges Argument zum Codieren der Uhrzeit" unless those seconds lie in 0 … 86399;
// so a position of 24 hours or more, or of one second or more before zero, fails.
double RefTimeToTime(RefTime refTime);

// The reference time of a time-of-day value's whole seconds: rounded to the nearest
// millisecond, sign and whole days dropped, then the milliseconds dropped. Never fails;
// a value that is not a finite number gives 0.
RefTime TimeToRefTime(double timeOfDay);

// The time-of-day value in the long time format: hours (with a leading zero if the
// format asks), minutes and seconds in two digits, joined by the separator. Under a
// 12-hour clock the hours run 12, 1 … 11 and the morning or afternoon marker (afternoon
// from 12:00:00) stands before or after the time, one space apart. Milliseconds are not
// shown. The value is decoded as TimeToRefTime decodes it.
QString TimeText(double timeOfDay, const RegionalTimeFormat &format);

// Reads a typed time: hours; optionally the separator and minutes; optionally the
// separator again and seconds; optionally the decimal separator and milliseconds. A
// marker (the format's own or the English "AM"/"PM", letter case ignored) may stand
// before the hours or after the last number; blanks may stand around every part. With
// a marker the hours must be 1 … 12 (12 AM is hour 0), without one below 24; minutes and
// seconds below 60, milliseconds below 1000. Reads back every text TimeText writes with
// the same format. Throws EConvertError "'<text>' ist keine gültige Zeit" for anything
// else (empty text, text left over, a value out of range).
double ParseTimeText(const QString &text, const RegionalTimeFormat &format);

// The on-screen display's text for any position; never throws. Within one day it is
// TimeText(RefTimeToTime(refTime)). Outside it the whole seconds are written in the same
// shape with hours counting on past 23 ("25:00:00") and a minus sign before positions of
// one second or more below zero ("-0:00:01"); these use 24-hour style hours with no
// marker even under a 12-hour clock, as a marker would misread them as a time of day.
QString OsdTimeText(RefTime refTime, const RegionalTimeFormat &format);
