#pragma once

#include <QString>

class MarkerList;

// The marker file beside a media file: the records of a marker list back to back,
// no header, no count. Files are opened only for the duration of one load or save.
// GUI thread.

// The media path with its extension replaced by ".VMA". The extension starts at the
// last '.' after the last '/'; a name without such a dot gets ".VMA" appended.
QString MarkerFileName(const QString &mediaPath);

// Appends the records of the file at `path` to `list`, `recordSize` bytes each (1 to
// 40; a shorter record is zero behind the bytes read). Returns true when the file
// was read to its end; false, with nothing read or reported, when no regular file
// is there or it cannot be opened for reading and writing. A trailing piece shorter
// than a record: the complete records stay appended and EAbort is thrown. A read
// error: EInOutError with the system's text and error number. A `recordSize`
// outside 1 to 40 throws std::invalid_argument before anything is read.
bool LoadMarkerFile(const QString &path, int recordSize, MarkerList &list);

// Replaces the file at `path` with the first `recordSize` bytes (1 to 40) of every
// record of `list`, in list order. The records go to a new file in the same folder
// that is renamed over the old one only when it is complete, so the old file is
// never left half-written. Returns true when all records were written; false, with
// nothing changed or reported, when the file there is not a regular file that may
// be written or the folder refuses a new file. A write error: EInOutError with the
// system's text and error number; a record written short: EAbort; in both cases the
// old file is as it was. A `recordSize` outside 1 to 40 throws std::invalid_argument.
bool SaveMarkerFile(const QString &path, int recordSize, const MarkerList &list);
