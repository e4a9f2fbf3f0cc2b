/*
 * Converts between playlist files and lists of entries. Reading picks a parser by the file's
 * suffix, and the parsers share one rule for durations: missing, malformed or negative ones become
 * -1. The M3U and PLS parsers decode the bytes to text and pass locations through a common step
 * that makes local ones absolute, while the XSPF parser resolves them as URLs against the list's
 * own address. Writing goes the other way and shortens paths inside the list's folder, so that
 * reading the list from the same folder restores them.
 */
#include "playlist/PlaylistFile.h"

#include <algorithm>
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/FilePaths.h"

namespace playlistfile {
namespace {

constexpr RefTime kPerMillisecond = RefTimeUnitsPerSecond / 1000;

// A line of a list as the playlist takes it: a URL stays as it is, a file URL or a
// path becomes an absolute local path (relative ones count from `folder`).
QString locate(const QString &line, const QDir &folder) {
    const QUrl url(line);
    // Tested before the general URL check so that a file URL leaves here as a plain path.
    if (url.isLocalFile())
        return QDir::cleanPath(url.toLocalFile());
    if (IsUrl(line))
        return line;
    return QDir::cleanPath(folder.absoluteFilePath(line));
}

QString decode(const QByteArray &bytes, bool utf8Only) {
    // The UTF-8 byte order mark is dropped, as it would otherwise become part of the first line
    // and hide a leading "#" or "[".
    QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(text);
    // With utf8Only, invalid bytes stay in the text as replacement characters. Otherwise they mean
    // the text is not UTF-8, and the same bytes are read again as Latin-1, which has a character
    // for every byte.
    if (utf8Only || !utf8.hasError())
        return decoded;
    return QString::fromLatin1(text);
}

QStringList lines(const QString &text) {
    QStringList result = text.split(QLatin1Char('\n'));
    for (QString &line : result)
        line = line.trimmed(); // also the \r of CRLF
    return result;
}

Contents readM3u(const QByteArray &bytes, const QDir &folder, bool utf8Only) {
    Contents contents;
    // Collects what an #EXTINF line says until a location line takes it. Reset after that, so a
    // title cannot pass on to the following entry.
    Entry next;
    for (const QString &line : lines(decode(bytes, utf8Only))) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXTINF:"))) {
            // #EXTINF:<seconds>[ attributes],<title>
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            // The tag itself is 8 characters long. In "#EXTINF:123 x=1,Song" the comma is at 15,
            // so 7 characters are taken, "123 x=1", and the part before the space gives 123
            // seconds. Without a comma the rest of the line is the head and the title stays empty.
            const QString head = line.mid(8, comma < 0 ? -1 : comma - 8).trimmed();
            bool ok = false;
            const double seconds = head.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
            next.duration = ok && seconds >= 0 ? RefTime(seconds * RefTimeUnitsPerSecond) : -1;
            next.title = comma < 0 ? QString() : line.mid(comma + 1).trimmed();
            continue;
        }
        // Other directives and remarks are skipped without touching the pending title and
        // duration, so they may stand between #EXTINF and its location.
        if (line.startsWith(QLatin1Char('#')))
            continue;
        next.location = locate(line, folder);
        contents.entries << next;
        next = Entry();
    }
    return contents;
}

Contents readPls(const QByteArray &bytes, const QDir &folder) {
    // FileN, TitleN and LengthN under [playlist], in the order of N.
    std::map<int, Entry> numbered;
    // Keys before the first header are ignored, as are those in other sections.
    bool section = false;
    for (const QString &line : lines(decode(bytes, false))) {
        if (line.startsWith(QLatin1Char('['))) {
            section = line.compare(QLatin1String("[playlist]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!section || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Splits the number off the end of the key: for "File12" digits goes from 6 down to 4,
        // which gives the name "file" and the number 12. A key without digits, such as "Version",
        // fails the conversion and is skipped.
        qsizetype digits = key.size();
        while (digits > 0 && key.at(digits - 1).isDigit())
            --digits;
        bool ok = false;
        const int number = key.mid(digits).toInt(&ok);
        if (!ok)
            continue;
        const QString name = key.left(digits).toLower();
        // Creates the entry at the first key with this number, so title, length and file may come
        // in any order.
        Entry &entry = numbered[number];
        if (name == QLatin1String("file")) {
            entry.location = locate(value, folder);
        } else if (name == QLatin1String("title")) {
            entry.title = value;
        } else if (name == QLatin1String("length")) {
            const qlonglong seconds = value.toLongLong(&ok);
            entry.duration = ok && seconds >= 0 ? seconds * RefTimeUnitsPerSecond : -1;
        }
    }
    Contents contents;
    // The map yields its numbers in rising order, 2 before 10, and gaps do not matter. Numbers
    // that got a title or length but no file are dropped.
    for (const auto &[number, entry] : numbered)
        if (!entry.location.isEmpty())
            contents.entries << entry;
    // A file that ends inside [playlist] and names no files is an empty list, not an error.
    if (!section && contents.entries.isEmpty())
        contents.error = QStringLiteral("no [playlist] section");
    return contents;
}

Contents readXspf(const QByteArray &bytes, const QString &path) {
    Contents contents;
    // The base is the list file itself, not its folder: resolving "a.mp4" against "/lists/x.xspf"
    // replaces the last part and gives "/lists/a.mp4".
    const QUrl base = QUrl::fromLocalFile(path);
    QXmlStreamReader xml(bytes);
    Entry entry;
    bool inTrack = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // A track is stored at its end tag, when its parts have all been seen; one without a
        // location is left out.
        if (xml.isEndElement() && xml.name() == QLatin1String("track")) {
            if (!entry.location.isEmpty())
                contents.entries << entry;
            inTrack = false;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("track")) {
            entry = Entry();
            // The playlist may have a title of its own outside the tracks, and inTrack keeps it
            // from being taken for a track's. A track may list several locations, of which the
            // first that is not empty is used.
            inTrack = true;
        } else if (inTrack && xml.name() == QLatin1String("location") && entry.location.isEmpty()) {
            const QUrl url = base.resolved(QUrl(xml.readElementText().trimmed()));
            entry.location = url.isLocalFile() ? QDir::cleanPath(url.toLocalFile())
                                               : url.toString(QUrl::FullyEncoded);
        } else if (inTrack && xml.name() == QLatin1String("title")) {
            entry.title = xml.readElementText().trimmed();
        } else if (inTrack && xml.name() == QLatin1String("duration")) {
            bool ok = false;
            const qlonglong ms = xml.readElementText().trimmed().toLongLong(&ok);
            entry.duration = ok && ms >= 0 ? ms * kPerMillisecond : -1;
        }
    }
    // Tracks completed before the error stay in the result next to the message.
    if (xml.hasError())
        contents.error = QStringLiteral("not a readable XSPF file (%1, line %2)")
                             .arg(xml.errorString())
                             .arg(xml.lineNumber());
    return contents;
}

QString suffixOf(const QString &path) {
    return QFileInfo(path).suffix().toLower();
}

// How `location` is written into a list in `folder`: a local file in that folder or
// below by relative path ("./" before a first part with a colon, which would read as
// a URL's scheme), others by absolute path; a URL as it is.
QString reference(const QString &location, const QDir &folder) {
    if (!QDir::isAbsolutePath(location))
        return location;
    const QString relative = folder.relativeFilePath(location);
    // For a list in /lists, "/lists/a/b.mp4" becomes "a/b.mp4", while "/clips/b.mp4" would need
    // "../clips/b.mp4" and stays absolute.
    if (relative.startsWith(QLatin1String("../")))
        return location;
    return relative.section(QLatin1Char('/'), 0, 0).contains(QLatin1Char(':'))
               ? QStringLiteral("./") + relative
               : relative;
}

} // namespace

bool isPlaylistFile(const QString &path) {
    static const QStringList suffixes = {QStringLiteral("m3u"), QStringLiteral("m3u8"),
                                         QStringLiteral("pls"), QStringLiteral("xspf")};
    return suffixes.contains(suffixOf(path));
}

Contents read(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    const QByteArray bytes = file.readAll();
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString suffix = suffixOf(path);
    if (suffix == QLatin1String("pls"))
        return readPls(bytes, folder);
    if (suffix == QLatin1String("xspf"))
        return readXspf(bytes, QFileInfo(path).absoluteFilePath());
    // Any suffix other than pls and xspf is read as M3U; only m3u8 insists on UTF-8.
    return readM3u(bytes, folder, suffix == QLatin1String("m3u8"));
}

QByteArray write(const QList<Entry> &entries, const QString &path, Format format) {
    const QDir folder = QFileInfo(path).absoluteDir();
    QByteArray out;
    if (format == Format::M3u8) {
        out += "#EXTM3U\n";
        for (const Entry &entry : entries) {
            // Either detail is enough for the line. An unknown duration is written as -1, which
            // the reader turns back into -1.
            if (!entry.title.isEmpty() || entry.duration >= 0)
                out += "#EXTINF:" +
                       QByteArray::number(
                           entry.duration >= 0 ? entry.duration / RefTimeUnitsPerSecond : -1) +
                       ',' + entry.title.toUtf8() + '\n';
            out += reference(entry.location, folder).toUtf8() + '\n';
        }
        return out;
    }
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("playlist"));
    // The namespace and the version attribute join the start tag just opened, so they must come
    // before the first child element.
    xml.writeDefaultNamespace(QStringLiteral("http://xspf.org/ns/0/"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeStartElement(QStringLiteral("trackList"));
    for (const Entry &entry : entries) {
        xml.writeStartElement(QStringLiteral("track"));
        QString location = entry.location; // a URL as it is
        if (QDir::isAbsolutePath(location)) {
            const QString where = reference(location, folder);
            QUrl url = QUrl::fromLocalFile(where);
            // A relative path becomes a URL with nothing but a path, so "a b.mp4" is written as
            // "a%20b.mp4" and the reader resolves it against the list. A file URL would fix it to
            // one place.
            if (!QDir::isAbsolutePath(where)) {
                url = QUrl();
                url.setPath(where);
            }
            location = url.toString(QUrl::FullyEncoded);
        }
        xml.writeTextElement(QStringLiteral("location"), location);
        if (!entry.title.isEmpty())
            xml.writeTextElement(QStringLiteral("title"), entry.title);
        if (entry.duration >= 0)
            xml.writeTextElement(QStringLiteral("duration"),
                                 QString::number(entry.duration / kPerMillisecond));
        xml.writeEndElement();
    }
    // Also closes the trackList and playlist elements still open here.
    xml.writeEndDocument();
    return out;
}

} // namespace playlistfile
