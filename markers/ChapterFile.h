#pragma once

#include <cstdint>

#include <QByteArray>
#include <QList>
#include <QString>

class MarkerList;

// Chapter files that other tools read and write: the plain chapter text of Matroska
// tools (CHAPTER01=00:01:02.500, CHAPTER01NAME=...) and the CSV of cutting tools
// (start,end,name with seconds). Both are UTF-8. Qt Core only.

struct Chapter {
    std::int64_t position = 0; // 100 ns units
    QString name;
    bool operator==(const Chapter &) const = default;
};

enum class ChapterFormat { Text, Csv };

// The markers worth handing on: every marker but 0 (where playback was left),
// sorted by position, with their names.
QList<Chapter> chaptersOfMarkers(const MarkerList &markers);

// The file's bytes. In CSV each entry ends where the next begins, the last at
// `duration` (100 ns units; left empty when unknown, 0).
QByteArray writeChapterText(const QList<Chapter> &chapters);
QByteArray writeChapterCsv(const QList<Chapter> &chapters, std::int64_t duration);

// Reads either form (told apart by the first line), sorted by position. The most
// entries a file may hold is `limit`; a time past `duration` (when known, above 0)
// is refused. Bad input gives no chapters and `error` says what is wrong.
struct ChapterRead {
    QList<Chapter> chapters;
    QString error;
};
ChapterRead readChapterFile(const QByteArray &bytes, std::int64_t duration, int limit);
