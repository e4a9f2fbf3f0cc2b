#pragma once

#include <QString>
#include <QStringList>

// The media files of a folder as a playlist takes them: the folder's own files in
// natural order ("a2" before "a10", letter case ignored), then each subfolder's in
// the same way, at most `depth` folders deep. Hidden files and folders (a leading
// dot) and files of no type the player plays are left out; each folder is walked
// once however symbolic links lead back to it.
QStringList mediaFilesIn(const QString &folder, int depth = 8);

// Natural order of names: runs of digits by their value ("a2" before "a10"), other
// letters with their case ignored.
bool naturalLess(const QString &a, const QString &b);
