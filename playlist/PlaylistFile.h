#pragma once

#include <QList>
#include <QString>

#include "core/RefTime.h"

// Playlist files people already have: M3U and M3U8, PLS and XSPF. Reading turns
// their entries into what the playlist holds (absolute local paths, or URLs as they
// are); writing makes M3U8 or XSPF of them.
namespace playlistfile {

struct Entry {
    QString location; // an absolute local path, or a URL
    QString title;    // empty when the list names none
    RefTime duration = -1;
    bool operator==(const Entry &) const = default;
};

struct Contents {
    QList<Entry> entries;
    QString error; // why the list could not be read; empty when it was
};

// Whether the file's name says it is a playlist file (letter case ignored).
bool isPlaylistFile(const QString &path);
// Reads the playlist file at `path`. Relative paths count from its folder; an .m3u
// that is not valid UTF-8 is read as Latin-1. Nothing is checked on disk.
Contents read(const QString &path);

enum class Format { M3u8, Xspf };
// The playlist file for `entries` saved as `path`: local files in the list's folder
// (or below it) by relative path, the others by absolute path or URL.
QByteArray write(const QList<Entry> &entries, const QString &path, Format format);

} // namespace playlistfile
