#pragma once

#include <QString>

// The user's long time format: how a clock time is written and read back. A plain
// value; the default is the "C"/"POSIX" locale's format (T_FMT "%H:%M:%S"): 24-hour
// clock, hours with a leading zero, ':' between the fields, "AM"/"PM" markers unused.
struct RegionalTimeFormat {
    // Hours in two digits ("01:02:03") rather than as few as needed ("1:02:03").
    bool hourLeadingZero = true;
    // Stands between hours, minutes and seconds.
    QString timeSeparator = QStringLiteral(":");
    // 12-hour clock (12, 1 … 11 with a morning or afternoon marker) or 24-hour clock (0 … 23).
    bool twelveHour = false;
    QString amMarker = QStringLiteral("AM");
    QString pmMarker = QStringLiteral("PM");
    // Under a 12-hour clock, whether the marker precedes the time ("AM 1:02:03").
    bool markerBeforeTime = false;
    // Stands between seconds and milliseconds in a typed time.
    QString decimalSeparator = QStringLiteral(".");

    // The marker shown for a morning (false) or afternoon (true) time: the region's own,
    // or the English "AM"/"PM" when the region names none.
    QString marker(bool afternoon) const;

    // Reads the format from the C library's LC_TIME (and the decimal separator from
    // LC_NUMERIC) of the locale named by `localeName`; "" means the user's locale as the
    // environment names it (LC_ALL, LC_TIME, LANG), the same choice setlocale(LC_TIME, "")
    // makes, but into a private locale object so the process-wide locale is untouched.
    // A locale that cannot be loaded gives the "C" format. Any thread.
    static RegionalTimeFormat fromLocale(const char *localeName = "");

    // Works the format out of the locale's strings as nl_langinfo gives them: `timeFormat`
    // (T_FMT) decides it; `timeFormatAmPm` (T_FMT_AMPM) stands in for "%r". The hour
    // directive %H or %I gives a leading zero, %k, %l or a '-'/'_' flag none; %I, %l or a
    // %p/%P in the format gives a 12-hour clock, with the marker before the time when %p
    // precedes the hours. The separator is the text between hours and minutes; ':' when
    // that is empty or holds letters or digits (as "%H時%M分%S秒" does). Empty markers stay
    // empty (see marker()); an empty `radix` keeps '.'.
    static RegionalTimeFormat fromLangInfo(const QString &timeFormat, const QString &timeFormatAmPm,
                                           const QString &am, const QString &pm,
                                           const QString &radix);

    bool operator==(const RegionalTimeFormat &) const = default;
};
