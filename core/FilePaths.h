#pragma once

#include <QString>

// Path pieces with '/' as the only delimiter, as the player's file rules use them.

// The path with its extension replaced by `extension` (which includes the dot). The
// extension is the part from the last '.' that stands after the last '/'; a name
// without such a dot gets `extension` appended.
QString ChangeFileExt(const QString &path, const QString &extension);
// The text after the last '/' (the whole path when there is none).
QString ExtractFileName(const QString &path);
// The path up to and including the last '/' (empty when there is none).
QString ExtractFilePath(const QString &path);

// Whether `location` is a URL (it has a scheme of two letters or more) rather than a
// local path; a drive letter ("C:\\…") is no scheme.
bool IsUrl(const QString &location);
