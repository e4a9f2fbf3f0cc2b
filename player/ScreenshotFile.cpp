/*
 * Builds a screenshot's file name from media name and position, and writes the picture under the
 * first free variant of a name.
 */
#include "player/ScreenshotFile.h"

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr RefTime kUnitsPerMs = 10'000;
constexpr int kMaxTries = 1000;

} // namespace

QString screenshotFileName(const QString &mediaPath, RefTime position) {
    // A negative position counts as 0. For example 37'234'560'000 units are 3'723'456 ms, which
    // gives 01-02-03.456.
    const qint64 ms = std::max<RefTime>(position, 0) / kUnitsPerMs;
    const QString time = QStringLiteral("%1-%2-%3.%4")
                             .arg(ms / 3'600'000, 2, 10, QLatin1Char('0'))
                             .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
                             .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                             .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return QFileInfo(mediaPath).completeBaseName() + QLatin1Char('-') + time +
           QStringLiteral(".png");
}

QString writeScreenshot(const QImage &image, const QString &folder, const QString &fileName) {
    if (image.isNull() || !QDir().mkpath(folder))
        return {};
    // Encoded in memory before any file is created, so a failed conversion leaves nothing to
    // remove.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    const QDir dir(folder);
    // Only the last suffix is cut, so the milliseconds stay in the stem: "film-01-02-03.456
    // (2).png".
    const QString stem = QFileInfo(fileName).completeBaseName();
    for (int n = 1; n <= kMaxTries; ++n) {
        const QString path =
            dir.filePath(n == 1 ? fileName : QStringLiteral("%1 (%2).png").arg(stem).arg(n));
        QFile file(path);
        // NewOnly creates the file or fails when it exists, in one step.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name is worth another number; any other failure to open would repeat,
            // so it ends the search.
            if (QFileInfo::exists(path))
                continue;
            return {};
        }
        // QFile buffers writes, so a full disk may show only at the flush.
        if (file.write(png) != png.size() || !file.flush()) {
            file.remove();
            return {};
        }
        file.close();
        return path;
    }
    return {};
}
