/*
 * Converts between RefTime positions, times of day held as a fraction of a day, and text in the
 * user's regional format. Writing goes through clockMilliseconds and clockText; reading is done by
 * ParseTimeText, which drives a TimeScanner over the text field by field and checks the ranges at
 * the end. Conversions from RefTime work in whole seconds and drop the rest. RefTimeToTime and
 * ParseTimeText throw EConvertError for what they cannot express, while OsdTimeText also shows
 * negative positions and those of a day or more.
 */
#include "core/TimeValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Errors.h"

namespace {

constexpr std::int64_t MillisecondsPerDay = 86'400'000;
constexpr std::int64_t SecondsPerDay = 86'400;

// The milliseconds since midnight of a time-of-day value, as the clock reads it.
std::int64_t clockMilliseconds(double timeOfDay) {
    // Rounding comes before the remainder, so a value a hair below 1.0 becomes midnight and not
    // 86,400,000. The sign is dropped and whole days are cut off: 1.25 and -0.25 both read as
    // 6:00.
    const double rounded = std::round(timeOfDay * static_cast<double>(MillisecondsPerDay));
    // Casting infinity or NaN to an integer would be undefined.
    if (!std::isfinite(rounded))
        return 0;
    return static_cast<std::int64_t>(
        std::fmod(std::fabs(rounded), static_cast<double>(MillisecondsPerDay)));
}

// `seconds` is the whole time, not negative; `hours` comes separately because a 12-hour clock
// shows another number. 3723 seconds give minute 123 / 60 = 2 and second 3.
QString clockText(std::int64_t hours, std::int64_t seconds, const RegionalTimeFormat &format) {
    const int hourWidth = format.hourLeadingZero ? 2 : 1;
    return QStringLiteral("%1%2%3%2%4")
        .arg(hours, hourWidth, 10, QChar(u'0'))
        .arg(format.timeSeparator)
        .arg(seconds % 3600 / 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// Reads a typed time left to right; every scan either consumes what it matched or
// leaves the position where it was.
class TimeScanner {
public:
    explicit TimeScanner(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }

    void skipBlanks() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    bool scanText(const QString &wanted) {
        // An empty text never matches; otherwise an empty separator would seem found without
        // moving on.
        if (wanted.isEmpty() || m_pos + wanted.size() > m_text.size())
            return false;
        if (QStringView(m_text).mid(m_pos, wanted.size()).compare(wanted, Qt::CaseInsensitive))
            return false;
        m_pos += wanted.size();
        return true;
    }

    // A separator, possibly after blanks (a blank separator matches before they are skipped).
    bool scanSeparator(const QString &separator) {
        const qsizetype start = m_pos;
        if (scanText(separator))
            return true;
        skipBlanks();
        if (scanText(separator))
            return true;
        m_pos = start;
        return false;
    }

    // Decimal digits after optional blanks; large values saturate, as any range check fails.
    bool scanNumber(int &value) {
        const qsizetype start = m_pos;
        skipBlanks();
        const qsizetype digitsStart = m_pos;
        value = 0;
        while (m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9') {
            // The cap also keeps the next step, at most 10,000,009, within int.
            value = std::min(value * 10 + (m_text[m_pos].unicode() - u'0'), 1'000'000);
            ++m_pos;
        }
        if (m_pos == digitsStart) {
            m_pos = start;
            return false;
        }
        return true;
    }

    enum Marker { NoMarker, Morning, Afternoon };

    // The longest of the format's markers and the English ones that stands here.
    Marker scanMarker(const RegionalTimeFormat &format) {
        skipBlanks();
        const struct {
            QString text;
            Marker marker;
        } candidates[] = {{format.amMarker, Morning},
                          {QStringLiteral("AM"), Morning},
                          {format.pmMarker, Afternoon},
                          {QStringLiteral("PM"), Afternoon}};
        Marker found = NoMarker;
        qsizetype foundLength = 0;
        for (const auto &candidate : candidates) {
            const qsizetype start = m_pos;
            // Trying for a longer match matters when one marker begins another: with "a" as the
            // region's marker, "am" has to match "AM", or the "m" would be left over.
            if (candidate.text.size() > foundLength && scanText(candidate.text)) {
                found = candidate.marker;
                foundLength = candidate.text.size();
            }
            m_pos = start;
        }
        m_pos += foundLength;
        return found;
    }

private:
    // A reference, so the string must outlive the scanner.
    const QString &m_text;
    qsizetype m_pos = 0;
};

[[noreturn]] void throwNotATime(const QString &text) {
    throw EConvertError(QStringLiteral("'%1' ist keine gültige Zeit").arg(text));
}

} // namespace

// Rounds towards zero, so -0.5 s gives 0, and clamps to the int32 range where a bare cast would
// not keep the value.
std::int32_t RefTimeToSeconds(RefTime refTime) {
    const std::int64_t seconds = refTime / RefTimeUnitsPerSecond;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

RefTime SecondsToRefTime(std::int32_t seconds) {
    return static_cast<RefTime>(seconds) * RefTimeUnitsPerSecond;
}

double RefTimeToTime(RefTime refTime) {
    const std::int32_t seconds = RefTimeToSeconds(refTime);
    // The range limit also keeps seconds * 1000 below within int32: at most 86,399,000.
    if (seconds < 0 || seconds >= SecondsPerDay)
        throw EConvertError(QStringLiteral("Ungültiges Argument zum Codieren der Uhrzeit"));
    return static_cast<double>(seconds * 1000) / static_cast<double>(MillisecondsPerDay);
}

RefTime TimeToRefTime(double timeOfDay) {
    return clockMilliseconds(timeOfDay) / 1000 * RefTimeUnitsPerSecond;
}

QString TimeText(double timeOfDay, const RegionalTimeFormat &format) {
    const std::int64_t seconds = clockMilliseconds(timeOfDay) / 1000;
    const std::int64_t hours = seconds / 3600;
    if (!format.twelveHour)
        return clockText(hours, seconds, format);
    // Hours 0 and 12 both show as 12, and 13 as 1; the marker tells the halves of the day apart.
    const std::int64_t clockHours = hours % 12 == 0 ? 12 : hours % 12;
    const QString time = clockText(clockHours, seconds, format);
    const QString marker = format.marker(hours >= 12);
    return format.markerBeforeTime ? marker + u' ' + time : time + u' ' + marker;
}

double ParseTimeText(const QString &text, const RegionalTimeFormat &format) {
    TimeScanner scanner(text);
    TimeScanner::Marker marker = scanner.scanMarker(format);
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
    if (!scanner.scanNumber(hours))
        throwNotATime(text);
    if (scanner.scanSeparator(format.timeSeparator)) {
        if (!scanner.scanNumber(minutes))
            throwNotATime(text);
        if (scanner.scanSeparator(format.timeSeparator)) {
            if (!scanner.scanNumber(seconds))
                throwNotATime(text);
            if (scanner.scanSeparator(format.decimalSeparator) && !scanner.scanNumber(milliseconds))
                throwNotATime(text);
        }
    }
    // A marker is accepted before or after the time whatever the format says, but not twice: the
    // second would remain and fail atEnd.
    if (marker == TimeScanner::NoMarker)
        marker = scanner.scanMarker(format);
    scanner.skipBlanks();
    if (!scanner.atEnd())
        throwNotATime(text);

    if (marker == TimeScanner::NoMarker) {
        if (hours >= 24)
            throwNotATime(text);
    } else {
        if (hours < 1 || hours > 12)
            throwNotATime(text);
        // 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13.
        hours = hours % 12 + (marker == TimeScanner::Afternoon ? 12 : 0);
    }
    if (minutes >= 60 || seconds >= 60 || milliseconds >= 1000)
        throwNotATime(text);
    const std::int64_t total =
        ((std::int64_t{hours} * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
    return static_cast<double>(total) / static_cast<double>(MillisecondsPerDay);
}

QString OsdTimeText(RefTime refTime, const RegionalTimeFormat &format) {
    const std::int64_t seconds = refTime / RefTimeUnitsPerSecond;
    if (seconds >= 0 && seconds < SecondsPerDay)
        return TimeText(RefTimeToTime(refTime), format);
    const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
    // Outside one day the hours count on without a marker, even under a 12-hour clock: 90,000
    // seconds give "25:00:00" with ':' as separator.
    const QString text = clockText(magnitude / 3600, magnitude, format);
    return seconds < 0 ? u'-' + text : text;
}
