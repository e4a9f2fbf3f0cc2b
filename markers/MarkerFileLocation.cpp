#include "markers/MarkerFileLocation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "markers/MarkerFile.h"

QString FallbackMarkerFileName(const QString &mediaPath, const QString &folder) {
    const QString fullPath = QDir::cleanPath(QFileInfo(mediaPath).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(fullPath), QCryptographicHash::Sha256);
    return QDir(folder).filePath(QString::fromLatin1(hash.toHex()) + QStringLiteral(".VMA"));
}

QString MarkerFileToRead(const QString &mediaPath, const QString &fallbackFolder) {
    const QString beside = MarkerFileName(mediaPath);
    if (QFileInfo::exists(beside))
        return beside;
    const QString fallback = FallbackMarkerFileName(mediaPath, fallbackFolder);
    return QFileInfo::exists(fallback) ? fallback : QString();
}

bool SaveMarkerFileOf(const QString &mediaPath, const QString &fallbackFolder, int recordSize,
                      const MarkerList &list) {
    const QString beside = MarkerFileName(mediaPath);
    const bool besideExists = QFileInfo::exists(beside);
    if (SaveMarkerFile(beside, recordSize, list))
        return true;
    // A marker file beside the media that may not be written stays as it is and
    // keeps winning; the state folder only stands in where the folder takes no file.
    if (besideExists)
        return false;
    QDir().mkpath(fallbackFolder);
    return SaveMarkerFile(FallbackMarkerFileName(mediaPath, fallbackFolder), recordSize, list);
}
