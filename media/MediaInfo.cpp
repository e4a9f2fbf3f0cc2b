/*
 * Turns the collected facts about a media file into the plain text of the information panel.
 * General facts and tags come first, then a numbered section per video, audio and subtitle stream,
 * then the chapters and any error. Unknown values become empty strings on the way, and the helper
 * that adds a labelled line drops those, so the text shows only what is known.
 */
#include "media/MediaInfo.h"

#include <QLocale>
#include <QStringList>

namespace {

// Writes hours:minutes:seconds.milliseconds, cutting rather than rounding. In 100 ns units,
// 37'256'780'000 is 3725 whole seconds and a rest of 6'780'000, which gives 1:02:05.678. Hours are
// neither padded nor wrapped at 24.
QString clock(RefTime time) {
    const qint64 seconds = time / RefTimeUnitsPerSecond;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(time % RefTimeUnitsPerSecond / 10'000, 3, 10, QLatin1Char('0'));
}

// "name: value" when there is a value.
void line(QStringList &lines, const char *name, const QString &value) {
    if (!value.isEmpty())
        lines << QLatin1String(name) + QStringLiteral(": ") + value;
}

// A size with either side at zero or below counts as unknown and gives an empty string.
QString dimensions(QSize s) {
    return s.isEmpty() ? QString() : QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

// Skips empty parts so that no stray commas appear; when all are empty the result is too, and the
// whole line is left out.
QString joined(const QStringList &parts) {
    QStringList given;
    for (const QString &part : parts)
        if (!part.isEmpty())
            given << part;
    return given.join(QStringLiteral(", "));
}

} // namespace

QString MediaInfo::text() const {
    // Only the file size and the bit rate follow the user's locale; times and frame rates keep a
    // decimal point everywhere.
    const QLocale locale;
    QStringList lines;
    line(lines, "File", location);
    line(lines, "Container", container);
    // A known duration wins over the live flag, and 0 counts as known; only a negative one means
    // unknown.
    line(lines, "Duration",
         duration >= 0 ? clock(duration) : (live ? QStringLiteral("live") : QString()));
    line(lines, "Size",
         size >= 0 ? locale.formattedDataSize(size) + QStringLiteral(" (") + locale.toString(size) +
                         QStringLiteral(" bytes)")
                   : QString());
    // Whole kilobits, the rest cut off: 128'500 bits per second shows as 128 kb/s.
    line(lines, "Overall bit rate",
         bitRate > 0 ? locale.toString(bitRate / 1000) + QStringLiteral(" kb/s") : QString());
    // Tags are added directly, so one with an empty value still gets its line.
    for (const auto &[name, value] : tags)
        lines << name + QStringLiteral(": ") + value;
    for (qsizetype i = 0; i < video.size(); ++i) {
        const Video &v = video.at(i);
        // The empty string becomes the blank line before the section once the lines are joined.
        // The heading appears even when no fact about the stream is known.
        lines << QString() << QStringLiteral("Video %1").arg(i + 1);
        // The word "level" is added only to a level that exists; otherwise it would count as a
        // part of its own.
        line(lines, "Codec",
             joined({v.codec, v.profile,
                     v.level.isEmpty() ? QString() : QStringLiteral("level ") + v.level}));
        line(lines, "Coded size", dimensions(v.codedSize));
        line(lines, "Display size", joined({dimensions(v.displaySize), v.aspectRatio}));
        line(lines, "Frame rate",
             v.frameRate > 0 ? QString::number(v.frameRate, 'f', 3) + QStringLiteral(" per second")
                             : QString());
        line(lines, "Bit depth, chroma",
             joined({v.bitDepth > 0 ? QStringLiteral("%1 bits").arg(v.bitDepth) : QString(),
                     v.chroma}));
        line(lines, "Colour", joined({v.matrix, v.range, v.primaries, v.transfer}));
        line(lines, "HDR", v.hdr);
        line(lines, "Rotation", v.rotation ? QStringLiteral("%1°").arg(v.rotation) : QString());
        line(lines, "Decoder", v.decoder);
    }
    for (qsizetype i = 0; i < audio.size(); ++i) {
        const Audio &a = audio.at(i);
        lines << QString() << QStringLiteral("Audio %1").arg(i + 1);
        line(lines, "Codec", a.codec);
        line(lines, "Sample rate",
             a.sampleRate > 0 ? QStringLiteral("%1 Hz").arg(a.sampleRate) : QString());
        line(lines, "Channels", a.channels > 0 ? QString::number(a.channels) : QString());
        line(lines, "Language", a.language);
        line(lines, "Title", a.title);
        line(lines, "Decoder", a.decoder);
    }
    for (qsizetype i = 0; i < subtitles.size(); ++i) {
        const Subtitle &s = subtitles.at(i);
        lines << QString() << QStringLiteral("Subtitles %1").arg(i + 1);
        line(lines, "Format", s.codec);
        line(lines, "Language", s.language);
        line(lines, "Title", s.title);
    }
    if (!chapters.isEmpty()) {
        lines << QString() << QStringLiteral("Chapters");
        for (const Chapter &chapter : chapters)
            lines << clock(chapter.start) + QLatin1Char(' ') + chapter.title;
    }
    // Comes last and does not replace the rest, so facts read before a failure are still shown.
    if (!error.isEmpty())
        lines << QString() << error;
    return lines.join(QLatin1Char('\n'));
}
