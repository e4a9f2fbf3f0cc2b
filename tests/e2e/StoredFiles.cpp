/*
 * Turns the stored settings and marker files into plain values that a test can compare. Neither
 * reader keeps state between calls or reports why it failed, so a test that needs content has to
 * check for an empty result itself.
 */
#include "e2e/StoredFiles.h"

#include <algorithm>

#include <QFile>

QStringList iniSection(const QString &path, const QString &name) {
    QFile file(path);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    bool inside = false;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Any line that opens with a bracket ends the section before it.
        if (line.startsWith(QLatin1Char('[')))
            inside =
                line.compare(QLatin1Char('[') + name + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

std::vector<MarkerRecord> readMarkerFile(const QString &path) {
    QFile file(path);
    std::vector<MarkerRecord> records;
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray bytes = file.readAll();
    // Only whole records count: 100 bytes give records at 0 and 40, and the last 20 bytes are
    // dropped.
    for (qsizetype at = 0; at + 40 <= bytes.size(); at += 40) {
        const auto *record = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
        // Byte 7 is the most significant, so the loop starts there: the bytes 0, 1 and six zeros
        // give 256.
        std::uint64_t position = 0;
        for (int i = 7; i >= 0; --i)
            position = position << 8 | record[i];
        // A larger stored length is cut to 30, or the name would run into the number at byte 39.
        const int length = std::min<int>(record[8], 30);
        records.push_back({static_cast<std::int64_t>(position),
                           QString::fromLatin1(reinterpret_cast<const char *>(record + 9), length),
                           record[39]});
    }
    return records;
}
