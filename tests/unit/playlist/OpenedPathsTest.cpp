/*
 * Gives a mixed list of paths to the expansion and checks the flat list of entries, the count of
 * missing files and the report of unreadable lists.
 */
#include "playlist/OpenedPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, so paths such as shows/e2.mp4 need no preparation.
void write(const QString &path, const QByteArray &bytes = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Files, a folder, a playlist with a missing entry and a URL, and a list that cannot
// be read, in the order they were given.
TEST(OpenedPaths, FoldersAndPlaylistsGiveTheirEntriesInOrder) {
    QTemporaryDir dir;
    const auto at = [&](const char *relative) { return dir.filePath(QLatin1String(relative)); };
    write(at("one.mkv"));
    write(at("shows/e2.mp4"));
    write(at("shows/e10.mp4"));
    write(at("lists/a.ogg"));
    write(at("lists/films.m3u"), "#EXTM3U\na.ogg\ngone.mkv\nhttp://example.org/s.mp3\n");
    // The elements are never closed, so this list cannot be parsed.
    write(at("lists/bad.xspf"), "<playlist><trackList>");
    const OpenedPaths opened = OpenedPaths::expand(
        {at("one.mkv"), at("shows"), at("lists/films.m3u"), at("lists/bad.xspf")});
    const QStringList expected = {at("one.mkv"), at("shows/e2.mp4"), at("shows/e10.mp4"),
                                  at("lists/a.ogg"), QStringLiteral("http://example.org/s.mp3")};
    EXPECT_EQ(opened.entries.join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
    // Only gone.mkv counts as missing: the URL is kept as an entry, and the broken list is
    // reported separately.
    EXPECT_EQ(opened.missing, 1);
    ASSERT_EQ(opened.unreadable.size(), 1);
    // Only the start is compared, which leaves room for text after the path.
    EXPECT_TRUE(opened.unreadable.first().startsWith(at("lists/bad.xspf")));
}

} // namespace
