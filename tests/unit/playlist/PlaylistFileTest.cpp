/*
 * Writes playlists in M3U, PLS and XSPF form, reads them back and compares the entries, each made
 * of a location, a title and a duration. Relative locations are resolved against the folder of the
 * list, and a duration of -1 stands for one that is not known. Lists that cannot be read are
 * recognised by a non-empty error text. The last tests write lists and read them again, and tell
 * playlist files by their names.
 */
#include "playlist/PlaylistFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestTimes.h"

namespace {

using playlistfile::Entry;

class PlaylistFileTest : public ::testing::Test {
protected:
    // Returns the path, so a call can be nested directly in a read. Inside the fixture, the plain
    // name means this helper, while playlistfile::write only produces bytes.
    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Cleans the path, so expected locations contain no dots or doubled separators that would make
    // the string comparison fail.
    QString at(const QString &relative) const { return QDir::cleanPath(dir.filePath(relative)); }
    QTemporaryDir dir;
};

// Extended M3U with CRLF: titles and durations, relative, absolute, file: and other
// URLs, comments and blank lines.
TEST_F(PlaylistFileTest, ExtendedM3uWithEveryKindOfLocation) {
    // The byte order mark must not hide the #EXTM3U line, and the tvg-id attribute before the
    // comma must not end up in the title.
    const QString list = write(QStringLiteral("films.m3u8"), "\xEF\xBB\xBF#EXTM3U\r\n"
                                                             "#EXTINF:123,Caf\xC3\xA9 noir\r\n"
                                                             "sub/one.mkv\r\n"
                                                             "\r\n"
                                                             "# a comment\r\n"
                                                             "/media/two.mp4\r\n"
                                                             "#EXTINF:-1 tvg-id=\"x\",Live\r\n"
                                                             "https://example.org/live.m3u8\r\n"
                                                             "file:///media/three%20four.avi\r\n"
                                                             "../up.mp3\r\n");
    const playlistfile::Contents contents = playlistfile::read(list);
    EXPECT_TRUE(contents.error.isEmpty());
    // A title and duration belong only to the next location: two.mp4 has no #EXTINF line and gets
    // none from one.mkv. The file: URL becomes a plain path with %20 decoded.
    const QList<Entry> expected = {
        {at(QStringLiteral("sub/one.mkv")), QString::fromUtf8("Caf\xC3\xA9 noir"), 123 * Second},
        {QStringLiteral("/media/two.mp4"), {}, -1},
        {QStringLiteral("https://example.org/live.m3u8"), QStringLiteral("Live"), -1},
        {QStringLiteral("/media/three four.avi"), {}, -1},
        {QDir::cleanPath(dir.path() + QStringLiteral("/../up.mp3")), {}, -1},
    };
    EXPECT_EQ(contents.entries, expected);
}

// A plain .m3u that is not valid UTF-8 is Latin-1, as old lists on Windows were; an
// .m3u8 is UTF-8 whatever it holds.
TEST_F(PlaylistFileTest, PlainM3uFallsBackToLatin1) {
    // The byte E9 followed by a dot is not valid UTF-8, which triggers the fallback; in Latin-1 it
    // is é.
    const QString latin1 = write(QStringLiteral("old.m3u"), "Caf\xE9.mp3\n");
    // value(0) gives an empty entry when nothing was read, so a failure shows as a mismatch
    // instead of an access out of range.
    EXPECT_EQ(playlistfile::read(latin1).entries.value(0).location,
              at(QString::fromUtf8("Caf\xC3\xA9.mp3")));
    const QString utf8 = write(QStringLiteral("new.m3u"), "Caf\xC3\xA9.mp3\n");
    EXPECT_EQ(playlistfile::read(utf8).entries.value(0).location,
              at(QString::fromUtf8("Caf\xC3\xA9.mp3")));
}

TEST_F(PlaylistFileTest, PlsInTheOrderOfItsNumbers) {
    // File2 stands before File1, so taking the entries in line order would give the wrong result.
    const QString list = write(QStringLiteral("radio.pls"),
                               "[playlist]\nNumberOfEntries=2\n"
                               "File2=http://example.org/stream\nTitle2=Radio\nLength2=-1\n"
                               "File1=a.ogg\nTitle1=A\nLength1=61\nVersion=2\n");
    const QList<Entry> expected = {
        {at(QStringLiteral("a.ogg")), QStringLiteral("A"), 61 * Second},
        {QStringLiteral("http://example.org/stream"), QStringLiteral("Radio"), -1},
    };
    EXPECT_EQ(playlistfile::read(list).entries, expected);
    EXPECT_FALSE(
        playlistfile::read(write(QStringLiteral("x.pls"), "File1=a.ogg\n")).error.isEmpty())
        << "no [playlist] section";
}

TEST_F(PlaylistFileTest, XspfLocationsAreUrisAgainstTheListsFolder) {
    // The track without a location is left out and does not make the list an error.
    const QString list = write(QStringLiteral("list.xspf"),
                               "<?xml version=\"1.0\"?>\n"
                               "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>"
                               "<track><location>a%20b.flac</location><title>A B</title>"
                               "<duration>2500</duration></track>"
                               "<track><location>file:///media/c.opus</location></track>"
                               "<track><title>no location</title></track>"
                               "</trackList></playlist>");
    const QList<Entry> expected = {
        {at(QStringLiteral("a b.flac")), QStringLiteral("A B"), 25 * Second / 10},
        {QStringLiteral("/media/c.opus"), {}, -1},
    };
    const playlistfile::Contents contents = playlistfile::read(list);
    EXPECT_TRUE(contents.error.isEmpty()) << qPrintable(contents.error);
    EXPECT_EQ(contents.entries, expected);
    // Both broken XML and a missing file must be reported through the error text rather than pass
    // for an empty list.
    EXPECT_FALSE(playlistfile::read(write(QStringLiteral("bad.xspf"), "<playlist><trackList>"))
                     .error.isEmpty());
    EXPECT_FALSE(playlistfile::read(dir.filePath(QStringLiteral("missing.m3u"))).error.isEmpty());
}

// What is written reads back the same, in both formats, with files beside the list
// written relative to it.
TEST_F(PlaylistFileTest, WrittenListsReadBack) {
    // The names hold characters with a meaning of their own: # starts a fragment in a URI, a colon
    // can look like a URL scheme, and & has to be escaped in XML. Entries without a title or
    // duration must come back without them too.
    const QList<Entry> entries = {
        {at(QStringLiteral("here #1.mkv")), QString::fromUtf8("T\xC3\xAAte"), 90 * Second},
        {at(QStringLiteral("sub/ab:c.mp4")), {}, -1},
        {QStringLiteral("/elsewhere/d.avi"), {}, -1},
        {QStringLiteral("https://example.org/e.m3u8?x=1&y=2"), QStringLiteral("E"), -1},
    };
    for (const auto &[name, format] : {std::pair{"saved.m3u8", playlistfile::Format::M3u8},
                                       std::pair{"saved.xspf", playlistfile::Format::Xspf}}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        // The path is passed because it decides which files count as beside the list.
        const QByteArray bytes = playlistfile::write(entries, path, format);
        EXPECT_TRUE(bytes.contains("here")) << "relative";
        EXPECT_FALSE(bytes.contains(dir.path().toUtf8())) << "files beside the list are relative";
        // Stored under the same path that was given for writing, since the relative locations are
        // resolved against it when read.
        write(QLatin1String(name), bytes);
        EXPECT_EQ(playlistfile::read(path).entries, entries);
    }
}

TEST(PlaylistFiles, AreToldByTheirName) {
    // The last extension decides, in any letter case, so a.m3u.txt and a bare m3u are refused.
    for (const char *name : {"a.m3u", "a.M3U8", "a.pls", "a.xspf"})
        EXPECT_TRUE(playlistfile::isPlaylistFile(QLatin1String(name))) << name;
    for (const char *name : {"a.mkv", "m3u", "a.m3u.txt"})
        EXPECT_FALSE(playlistfile::isPlaylistFile(QLatin1String(name))) << name;
}

} // namespace
