/*
 * Lists the media files under a folder by a recursive, depth-limited walk. One set of folders
 * already entered and one result list are passed down by reference, so the whole tree shares them.
 * Within a folder the entries are put in natural order first; its own files then go straight to
 * the result, while its subfolders wait until those files are in.
 */
#include "playlist/FolderScan.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

#include "core/PlayableTypes.h"

bool naturalLess(const QString &a, const QString &b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            // Numbers by value: leading zeros skipped, then the longer is larger.
            qsizetype iEnd = i;
            qsizetype jEnd = j;
            while (iEnd < a.size() && a.at(iEnd).isDigit())
                ++iEnd;
            while (jEnd < b.size() && b.at(jEnd).isDigit())
                ++jEnd;
            // The last digit of a run is kept even when it is a zero, so "0" and "000" both
            // compare as "0" and not as nothing.
            while (i < iEnd - 1 && a.at(i) == QLatin1Char('0'))
                ++i;
            while (j < jEnd - 1 && b.at(j) == QLatin1Char('0'))
                ++j;
            const QStringView x = QStringView(a).mid(i, iEnd - i);
            const QStringView y = QStringView(b).mid(j, jEnd - j);
            // Comparing lengths avoids turning the run into a number, which a long one would
            // overflow: "9" has one digit and "10" two, so 9 comes first.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int order = x.compare(y); order != 0)
                return order < 0;
            i = iEnd;
            j = jEnd;
            continue;
        }
        const QChar x = a.at(i).toCaseFolded();
        const QChar y = b.at(j).toCaseFolded();
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // At least one name is used up here, and it sorts first: "a" before "a1".
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    return a < b; // the same but for letter case or zeros: a fixed order still
}

namespace {

// By the file's name alone: reading every file of a large folder would be slow.
bool isMedia(const QMimeDatabase &database, const QString &path) {
    const QMimeType type = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return std::any_of(playableMimeTypes().begin(), playableMimeTypes().end(),
                       [&](const QString &name) { return type.inherits(name); });
}

void walk(const QString &folder, int depthLeft, const QMimeDatabase &database, QSet<QString> &seen,
          QStringList &files) {
    // A folder reached again through a symbolic link is walked once.
    const QString identity = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist. The look-up also ends the
    // recursion when a link points back to a parent folder.
    if (identity.isEmpty() || seen.contains(identity))
        return;
    seen.insert(identity);
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs |
                                                       QDir::NoDotAndDotDot | QDir::Readable);
    std::sort(entries.begin(), entries.end(), [&](const QFileInfo &a, const QFileInfo &b) {
        return naturalLess(a.fileName(), b.fileName());
    });
    QStringList subfolders;
    for (const QFileInfo &entry : std::as_const(entries)) {
        if (entry.isDir())
            subfolders << entry.absoluteFilePath();
        else if (isMedia(database, entry.absoluteFilePath()))
            files << entry.absoluteFilePath();
    }
    // Tested after the files were taken, so a depth of 1 still gives the folder's own files.
    if (depthLeft <= 1)
        return;
    for (const QString &subfolder : std::as_const(subfolders))
        walk(subfolder, depthLeft - 1, database, seen, files);
}

} // namespace

QStringList mediaFilesIn(const QString &folder, int depth) {
    const QMimeDatabase database;
    QSet<QString> seen;
    QStringList files;
    walk(QDir(folder).absolutePath(), depth, database, seen, files);
    return files;
}
