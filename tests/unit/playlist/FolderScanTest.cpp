/*
 * Builds a small folder tree on disk and checks which media files the folder scan returns and in
 * what order, then checks the name comparison on its own, pair by pair.
 */
#include "playlist/FolderScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The list as text, each path from `root`, for readable failures.
std::string names(const QStringList &paths, const QString &root) {
    QStringList relative;
    for (const QString &path : paths)
        relative << QDir(root).relativeFilePath(path);
    return relative.join(QLatin1Char(' ')).toStdString();
}

// Creates an empty file along with its parent folders. A failed ASSERT leaves only this helper, so
// the calling test runs on.
void touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Natural order, the folder's own files before its subfolders', hidden and non-media
// entries left out, the depth bounded, and a link back up walked once.
TEST(FolderScan, MediaFilesInNaturalOrderFolderByFolder) {
    QTemporaryDir dir;
    const auto at = [&](const char *relative) { return dir.filePath(QLatin1String(relative)); };
    for (const char *name :
         {"a10.mkv", "A2.mp4", "a1.MP3", "notes.txt", "cover.jpg", ".hidden.mkv", "z/b.ogg",
          "b/c.flac", "b/.secret/d.mkv", "b/deep/1/2/e.avi", "list.m3u"})
        touch(at(name));
    // The link points back to the root, so following it would list the root's files again under
    // b/loop.
    ASSERT_TRUE(QFile::link(dir.path(), at("b/loop")));
    const QStringList expected = {at("a1.MP3"), at("A2.mp4"), at("a10.mkv"), at("b/c.flac"),
                                  at("z/b.ogg")};
    // With a depth of 2 the scan reaches b/deep but not b/deep/1/2, which lies four folders down,
    // so e.avi is absent here and appears only with the default depth.
    EXPECT_EQ(names(mediaFilesIn(dir.path(), 2), dir.path()), names(expected, dir.path()));
    const QStringList deeper =
        expected.mid(0, 4) + QStringList{at("b/deep/1/2/e.avi"), at("z/b.ogg")};
    EXPECT_EQ(names(mediaFilesIn(dir.path()), dir.path()), names(deeper, dir.path()));
    EXPECT_TRUE(mediaFilesIn(at("missing")).isEmpty());
}

TEST(FolderScan, NaturalOrder) {
    // Digit runs compare as numbers and letter case is ignored: a01b comes before a1c because 01
    // equals 1 and then b precedes c.
    const QStringList sorted = {QStringLiteral("2"),       QStringLiteral("10"),
                                QStringLiteral("a"),       QStringLiteral("a01b"),
                                QStringLiteral("a1c"),     QStringLiteral("A2"),
                                QStringLiteral("a10"),     QStringLiteral("a100"),
                                QStringLiteral("b 9.mkv"), QStringLiteral("b 10.mkv")};
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_TRUE(naturalLess(sorted.at(i), sorted.at(i + 1))) << qPrintable(sorted.at(i));
        // The reverse must be false too, or a comparison that is true both ways would pass and
        // break sorting.
        EXPECT_FALSE(naturalLess(sorted.at(i + 1), sorted.at(i))) << qPrintable(sorted.at(i));
    }
}

} // namespace
