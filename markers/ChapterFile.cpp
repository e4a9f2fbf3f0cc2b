/*
 * Turns marker lists into chapter files and chapter files back into checked chapters. Writing goes
 * from chaptersOfMarkers() to one of the two writers; reading goes through readChapterFile(),
 * which decodes the bytes, lets the first non-blank line choose readText() or readCsv(), then
 * sorts and checks the result. The line parsers report through a returned QString, empty meaning
 * success, and may leave entries behind on failure, which the caller throws away. Positions count
 * 100 ns units throughout and are rounded to milliseconds only when written.
 */
#include "markers/ChapterFile.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>
#include <QStringDecoder>

#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "markers/MarkerName.h"

namespace {

constexpr std::int64_t UnitsPerMillisecond = 10'000;
constexpr double UnitsPerSecond = 10'000'000.0;
// Far beyond any media, and far from overflowing the 64-bit positions.
constexpr double LongestSeconds = 1e9;

// Rounds half up and takes a negative position as 0: 4,999 units give 0 ms, 5,000 give 1 ms.
std::int64_t milliseconds(std::int64_t position) {
    return (std::max<std::int64_t>(position, 0) + UnitsPerMillisecond / 2) / UnitsPerMillisecond;
}

// Hours do not wrap at 24 and widen past two digits when needed. 625,000,000 units are 62,500 ms
// and give 00:01:02.500.
QString clockText(std::int64_t position) {
    const long long ms = milliseconds(position);
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", ms / 3'600'000, ms / 60'000 % 60,
                             ms / 1000 % 60, ms % 1000);
}

QString secondsText(std::int64_t position) {
    const long long ms = milliseconds(position);
    return QString::asprintf("%lld.%03lld", ms / 1000, ms % 1000);
}

// Quotes only where the text holds a comma or a quote, and doubles inner quotes, so a"b becomes
// "a""b". splitCsv() undoes exactly this.
QString csvField(const QString &text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Seconds as a position; false for anything but a plain, finite, non-negative number.
bool positionOfSeconds(double seconds, std::int64_t &position) {
    // The range is checked before the multiplication: at the limit, 1e9 s times 1e7 is 1e16, which
    // still fits 64 bits. On false, `position` is untouched.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > LongestSeconds)
        return false;
    position = std::llround(seconds * UnitsPerSecond);
    return true;
}

bool readSeconds(const QString &text, std::int64_t &position) {
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?$"));
    return number.match(text).hasMatch() && positionOfSeconds(text.toDouble(), position);
}

bool readClock(const QString &text, std::int64_t &position) {
    static const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d\\d):(\\d\\d(\\.\\d+)?)$"));
    const QRegularExpressionMatch match = clock.match(text);
    if (!match.hasMatch())
        return false;
    const double minutes = match.captured(2).toDouble();
    const double seconds = match.captured(3).toDouble();
    // The pattern lets two-digit values from 60 to 99 through, so they are refused here.
    // 01:02:03.5 passes and becomes 3723.5 s.
    if (minutes >= 60 || seconds >= 60)
        return false;
    return positionOfSeconds(match.captured(1).toDouble() * 3600 + minutes * 60 + seconds,
                             position);
}

// Splits one CSV line at the commas outside quotes; false for an unclosed quote.
bool splitCsv(const QString &line, QStringList &fields) {
    // There is at least one field from the start, even for an empty line, so callers may read
    // field 0 unchecked.
    fields = {QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                fields.last().append(c);
            else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                fields.last().append(line.at(++i));
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(QString());
        } else {
            fields.last().append(c);
        }
    }
    return !quoted;
}

// `what` goes in last because it may quote the file: a %1 inside it would otherwise be taken for a
// placeholder.
QString lineError(int line, const QString &what) {
    return QStringLiteral("Line %1: %2").arg(line).arg(what);
}

QString readText(const QStringList &lines, QList<Chapter> &chapters) {
    static const QRegularExpression entry(QStringLiteral("^CHAPTER(\\d+)(NAME)?=(.*)$"));
    // Times and names by chapter number; a name belongs to the time of its number.
    QMap<int, Chapter> byNumber;
    // Kept apart from the position because 0 is a valid time and cannot mark a missing one.
    QMap<int, bool> timed;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = entry.match(lines.at(i));
        if (!match.hasMatch())
            return lineError(i + 1, QStringLiteral("not a CHAPTERnn= or CHAPTERnnNAME= line"));
        const int number = match.captured(1).toInt();
        // Creates the entry on first sight, so a NAME line may come before its time line. A
        // repeated time is an error, while a repeated name replaces the earlier one.
        Chapter &chapter = byNumber[number];
        if (match.captured(2).isEmpty()) {
            if (timed.value(number))
                return lineError(i + 1, QStringLiteral("chapter %1 is given twice").arg(number));
            if (!readClock(match.captured(3).trimmed(), chapter.position))
                return lineError(
                    i + 1,
                    QStringLiteral("\"%1\" is not a time (HH:MM:SS.mmm)").arg(match.captured(3)));
            timed[number] = true;
        } else {
            chapter.name = match.captured(3);
        }
    }
    // Walks in order of chapter number, not of lines; the later stable sort keeps that order for
    // chapters at equal times.
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        if (!timed.value(it.key()))
            return QStringLiteral("Chapter %1 has a name but no time").arg(it.key());
        chapters.append(it.value());
    }
    return {};
}

QString readCsv(const QStringList &lines, QList<Chapter> &chapters) {
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        QStringList fields;
        if (!splitCsv(lines.at(i), fields))
            return lineError(i + 1, QStringLiteral("a quote is not closed"));
        const QString start = fields.at(0).trimmed();
        // A heading line names its columns.
        if (chapters.isEmpty() && start.compare(QStringLiteral("start"), Qt::CaseInsensitive) == 0)
            continue;
        Chapter chapter;
        if (fields.size() > 3 || !readSeconds(start, chapter.position))
            return lineError(i + 1, QStringLiteral("not a start,end,name line in seconds"));
        // The end is checked for form only and then dropped, since a Chapter holds just its start.
        std::int64_t end = 0;
        const QString endText = fields.size() > 1 ? fields.at(1).trimmed() : QString();
        if (!endText.isEmpty() && !readSeconds(endText, end))
            return lineError(i + 1, QStringLiteral("\"%1\" is not an end in seconds").arg(endText));
        chapter.name = fields.size() > 2 ? fields.at(2) : QString();
        chapters.append(chapter);
    }
    return {};
}

} // namespace

QList<Chapter> chaptersOfMarkers(const MarkerList &markers) {
    QList<Chapter> chapters;
    for (int i = 0; i < markers.count(); ++i) {
        const Marker &marker = markers.at(i);
        if (marker.number() != 0)
            chapters.append({marker.position(), marker.name()});
    }
    // Stable, so markers at the same position keep their list order.
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter &a, const Chapter &b) { return a.position < b.position; });
    return chapters;
}

QByteArray writeChapterText(const QList<Chapter> &chapters) {
    QString text;
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        // Numbers follow the order in `chapters`, from 01, and take three digits from 100 on.
        const QString number = QString::asprintf("%02lld", static_cast<long long>(i + 1));
        text += QStringLiteral("CHAPTER%1=%2\n").arg(number, clockText(chapters.at(i).position));
        text += QStringLiteral("CHAPTER%1NAME=%2\n").arg(number, chapters.at(i).name);
    }
    return text.toUtf8();
}

QByteArray writeChapterCsv(const QList<Chapter> &chapters, std::int64_t duration) {
    QString text;
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        // An end of 0 is written as an empty field. With starts at 0 and 62.5 s and an unknown
        // duration, the lines begin "0.000,62.500," and "62.500,,".
        const std::int64_t end = i + 1 < chapters.size() ? chapters.at(i + 1).position : duration;
        text += QStringLiteral("%1,%2,%3\n")
                    .arg(secondsText(chapters.at(i).position),
                         end > 0 ? secondsText(end) : QString(), csvField(chapters.at(i).name));
    }
    return text.toUtf8();
}

ChapterRead readChapterFile(const QByteArray &bytes, std::int64_t duration, int limit) {
    auto failed = [](const QString &error) { return ChapterRead{{}, error}; };
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Storing the result in a QString above is what runs the decoding, so hasError() has to come
    // after it. A NUL is valid UTF-8 and needs its own test.
    if (utf8.hasError() || bytes.contains('\0'))
        return failed(QStringLiteral("The file is not readable text (UTF-8)"));
    // A byte order mark left in the text would hide the CHAPTER prefix or spoil the first number.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));

    const auto first = std::find_if(lines.cbegin(), lines.cend(),
                                    [](const QString &line) { return !line.trimmed().isEmpty(); });
    if (first == lines.cend())
        return failed(QStringLiteral("The file holds no chapters"));
    QList<Chapter> chapters;
    const QString error = first->startsWith(QStringLiteral("CHAPTER")) ? readText(lines, chapters)
                                                                       : readCsv(lines, chapters);
    if (!error.isEmpty())
        return failed(error);
    // Reached without an error by a CSV that has nothing but its heading.
    if (chapters.isEmpty())
        return failed(QStringLiteral("The file holds no chapters"));
    if (chapters.size() > limit)
        return failed(QStringLiteral("The file holds %1 chapters; at most %2 fit")
                          .arg(chapters.size())
                          .arg(limit));
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter &a, const Chapter &b) { return a.position < b.position; });
    // One bad chapter refuses the whole file, so no partial list gets out. A chapter exactly at
    // `duration` is accepted.
    for (Chapter &chapter : chapters) {
        if (duration > 0 && chapter.position > duration)
            return failed(QStringLiteral("The chapter at %1 lies past the end of the media (%2)")
                              .arg(clockText(chapter.position), clockText(duration)));
        const MarkerNameCheck name = checkMarkerName(chapter.name);
        if (name.outcome == MarkerNameCheck::Outcome::Refused)
            return failed(name.message);
        // The name kept is the one the check hands back, not the text from the file.
        chapter.name = name.name;
    }
    return {chapters, {}};
}
