#pragma once

#include <QString>

class MarkerList;

// Where a media file's marker file lives. It belongs beside the media file
// (MarkerFileName); media in a folder that refuses a new file (a mounted disc, a
// read-only share, another user's folder) keeps it in the user's state folder
// instead, named by a hash of the media file's full path, in the same format. A
// marker file beside the media always wins. GUI thread.

// The marker file of `mediaPath` in `folder`: the SHA-256 of the media file's
// absolute, cleaned path (as file-system bytes) in hex, with ".VMA".
QString FallbackMarkerFileName(const QString &mediaPath, const QString &folder);

// The marker file to read for `mediaPath`: the one beside it when it exists, else
// the one in `fallbackFolder` when that exists; empty when there is neither.
QString MarkerFileToRead(const QString &mediaPath, const QString &fallbackFolder);

// Writes `list` as SaveMarkerFile does: beside the media when a marker file is there
// or the folder takes a new one; otherwise into `fallbackFolder`, created as needed.
// Returns SaveMarkerFile's result for the file written last; its errors pass on.
bool SaveMarkerFileOf(const QString &mediaPath, const QString &fallbackFolder, int recordSize,
                      const MarkerList &list);
