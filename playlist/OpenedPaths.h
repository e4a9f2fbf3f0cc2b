#pragma once

#include <QStringList>

// What a list of opened paths (the command line, a drop, "Add Video", "Open with")
// gives the playlist: a media file or URL as it is, a playlist file's entries, a
// folder's media files (FolderScan). Entries of playlist files that name missing
// local files are left out and counted; a playlist file that cannot be read is
// named in `unreadable` and adds nothing.
struct OpenedPaths {
    QStringList entries;
    int missing = 0;
    QStringList unreadable; // "<file>: <why>"

    static OpenedPaths expand(const QStringList &paths);
};
