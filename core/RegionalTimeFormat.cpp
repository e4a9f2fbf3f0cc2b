/*
 * Works out how a locale writes the time of day by taking apart its strftime format. fromLocale
 * loads a locale object, fetches its strings and passes them to fromLangInfo, which needs no
 * locale and so can be run on any strings. There splitFormat turns the format into a flat row of
 * pieces, and the first hour piece, the first marker piece and the text after the hour decide the
 * result. What the format does not settle keeps the defaults of RegionalTimeFormat.
 */
#include "core/RegionalTimeFormat.h"

#include <algorithm>
#include <langinfo.h>
#include <locale.h>
#include <vector>

#include <QStringDecoder>

namespace {

// One piece of a strftime format: literal text, or a conversion with its flags.
struct FormatPiece {
    QChar conversion; // null for literal text
    QString flags;
    QString text;
};

// Joins neighbouring literals into one piece. fromLangInfo depends on this when it takes the
// single piece after the hour as the whole separator.
void appendLiteral(std::vector<FormatPiece> &pieces, const QString &text) {
    if (!pieces.empty() && pieces.back().conversion.isNull())
        pieces.back().text += text;
    else
        pieces.push_back({QChar(), QString(), text});
}

// Splits a format into pieces, replacing the composite conversions by what they stand
// for so that the hours, minutes and marker show as single pieces.
void splitFormat(const QString &format, const QString &formatAmPm, int depth,
                 std::vector<FormatPiece> &pieces) {
    qsizetype i = 0;
    while (i < format.size()) {
        if (format[i] != u'%' || i + 1 >= format.size()) {
            appendLiteral(pieces, QString(format[i]));
            ++i;
            continue;
        }
        ++i;
        QString flags;
        while (i < format.size() && QStringView(u"-_0^#").contains(format[i]))
            flags += format[i++];
        // Width digits and the E and O modifiers do not affect the result, so they are passed
        // over; a zero directly after the percent sign was already taken as a flag.
        while (i < format.size() && (format[i].isDigit() || format[i] == u'E' || format[i] == u'O'))
            ++i;
        if (i >= format.size())
            break;
        const QChar conversion = format[i++];
        // "%r" is replaced by the locale's own format at the top level. Deeper down it gets the
        // fixed form, so a T_FMT_AMPM that itself holds "%r" cannot recurse without end.
        QString composite;
        if (conversion == u'T' || conversion == u'X')
            composite = QStringLiteral("%H:%M:%S");
        else if (conversion == u'R')
            composite = QStringLiteral("%H:%M");
        else if (conversion == u'r')
            composite =
                formatAmPm.isEmpty() || depth > 0 ? QStringLiteral("%I:%M:%S %p") : formatAmPm;
        if (conversion == u'%')
            appendLiteral(pieces, QStringLiteral("%"));
        else if (!composite.isEmpty())
            splitFormat(composite, formatAmPm, depth + 1, pieces);
        else
            pieces.push_back({conversion, flags, QString()});
    }
}

bool isHour(QChar conversion) {
    return conversion == u'H' || conversion == u'k' || conversion == u'I' || conversion == u'l';
}

bool isMarker(QChar conversion) {
    return conversion == u'p' || conversion == u'P';
}

QString decodeLangInfo(locale_t loc, nl_item item, QStringDecoder &decoder) {
    const char *raw = nl_langinfo_l(item, loc);
    if (raw == nullptr)
        return QString();
    return decoder.isValid() ? decoder.decode(QByteArrayView(raw)) : QString::fromUtf8(raw);
}

} // namespace

QString RegionalTimeFormat::marker(bool afternoon) const {
    const QString &own = afternoon ? pmMarker : amMarker;
    if (!own.isEmpty())
        return own;
    return afternoon ? QStringLiteral("PM") : QStringLiteral("AM");
}

RegionalTimeFormat RegionalTimeFormat::fromLangInfo(const QString &timeFormat,
                                                    const QString &timeFormatAmPm,
                                                    const QString &am, const QString &pm,
                                                    const QString &radix) {
    RegionalTimeFormat result;
    result.amMarker = am;
    result.pmMarker = pm;
    if (!radix.isEmpty())
        result.decimalSeparator = radix;

    std::vector<FormatPiece> pieces;
    splitFormat(timeFormat, timeFormatAmPm, 0, pieces);

    // An index equal to pieces.size() means not found. With no marker it is also larger than
    // hourAt, so markerBeforeTime comes out false.
    std::size_t hourAt = pieces.size();
    std::size_t markerAt = pieces.size();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (hourAt == pieces.size() && isHour(pieces[i].conversion))
            hourAt = i;
        if (markerAt == pieces.size() && isMarker(pieces[i].conversion))
            markerAt = i;
    }
    if (hourAt == pieces.size())
        return result;

    const FormatPiece &hour = pieces[hourAt];
    const bool spacePadded = hour.conversion == u'k' || hour.conversion == u'l';
    // An explicit '0' flag wins over the rest: "%H" and "%0l" give a leading zero, "%-H" and "%k"
    // do not.
    result.hourLeadingZero =
        hour.flags.contains(u'0') ||
        (!spacePadded && !hour.flags.contains(u'-') && !hour.flags.contains(u'_'));
    result.twelveHour =
        hour.conversion == u'I' || hour.conversion == u'l' || markerAt != pieces.size();
    result.markerBeforeTime = markerAt < hourAt;
    if (markerAt != pieces.size() && pieces[markerAt].conversion == u'P') {
        result.amMarker = am.toLower();
        result.pmMarker = pm.toLower();
    }

    QString separator;
    // In "%l:%M:%S %P" the hour is piece 0, ":" piece 1 and the minutes piece 2, so ":" is the
    // separator. Text with no conversion after it does not stand between two fields and is
    // ignored.
    if (hourAt + 2 < pieces.size() && pieces[hourAt + 1].conversion.isNull() &&
        !pieces[hourAt + 2].conversion.isNull())
        separator = pieces[hourAt + 1].text;
    const bool plainSeparator =
        !separator.isEmpty() && std::none_of(separator.cbegin(), separator.cend(),
                                             [](QChar c) { return c.isLetterOrNumber(); });
    if (plainSeparator)
        result.timeSeparator = separator;
    return result;
}

RegionalTimeFormat RegionalTimeFormat::fromLocale(const char *localeName) {
    locale_t loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, localeName, nullptr);
    if (loc == nullptr)
        return RegionalTimeFormat();
    const char *codeset = nl_langinfo_l(CODESET, loc);
    QStringDecoder decoder(codeset != nullptr ? codeset : "UTF-8");
    const RegionalTimeFormat result =
        fromLangInfo(decodeLangInfo(loc, T_FMT, decoder), decodeLangInfo(loc, T_FMT_AMPM, decoder),
                     decodeLangInfo(loc, AM_STR, decoder), decodeLangInfo(loc, PM_STR, decoder),
                     decodeLangInfo(loc, RADIXCHAR, decoder));
    // By now result holds QStrings of its own, so nothing in it points into the freed locale.
    freelocale(loc);
    return result;
}
