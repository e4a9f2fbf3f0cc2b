/*
 * Cuts paths by character position alone, without touching the file system.
 */
#include "core/FilePaths.h"

#include <QUrl>

QString ChangeFileExt(const QString &path, const QString &extension) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // In "/a.b/c" the dot (2) stands before the slash (4), so the whole path is the stem.
    const qsizetype stem = dot > slash ? dot : path.size();
    return path.left(stem) + extension;
}

QString ExtractFileName(const QString &path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtractFilePath(const QString &path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsUrl(const QString &location) {
    const QUrl url(location);
    return url.isValid() && url.scheme().size() > 1;
}
