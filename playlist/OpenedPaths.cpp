/*
 * Sorts opened paths by kind and flattens them into one list, keeping the order in which they were
 * given. Folders are tested first, so a folder named "old.m3u" is scanned and not read as a list.
 */
#include "playlist/OpenedPaths.h"

#include <QDir>
#include <QFileInfo>

#include "playlist/FolderScan.h"
#include "playlist/PlaylistFile.h"

OpenedPaths OpenedPaths::expand(const QStringList &paths) {
    OpenedPaths opened;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            opened.entries << mediaFilesIn(path);
        } else if (playlistfile::isPlaylistFile(path)) {
            const playlistfile::Contents contents = playlistfile::read(path);
            if (!contents.error.isEmpty())
                opened.unreadable << QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                                         contents.error;
            for (const playlistfile::Entry &entry : contents.entries) {
                // Only absolute local paths are looked up on disk; a URL is not one and passes
                // unchecked.
                if (QDir::isAbsolutePath(entry.location) && !QFileInfo::exists(entry.location))
                    ++opened.missing;
                else
                    opened.entries << entry.location;
            }
        } else {
            opened.entries << path;
        }
    }
    return opened;
}
