/*
 * Checks the functions that split and change paths, and those that derive the program's title and
 * settings file from its path. The former work on the text alone, so their paths need not exist.
 * SettingsFileName depends on which folders can be used, so its tests work with temporary ones.
 */
#include "platform/FilePaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/ProgramPaths.h"

namespace {

// A dot in a folder name does not count: /my.videos/film gets .VMA appended. A trailing dot is an
// empty extension and is replaced.
TEST(FilePathsTest, ChangeFileExtReplacesOnlyTheLastExtensionOfTheName) {
    const struct {
        const char *path, *expected;
    } cases[] = {
        {"/video/film.avi", "/video/film.VMA"},
        {"/video/film", "/video/film.VMA"},
        {"/my.videos/film", "/my.videos/film.VMA"},
        {"/video/holiday.2004.mpg", "/video/holiday.2004.VMA"},
        {"/video/film.", "/video/film.VMA"},
        {"/x/.foo", "/x/.VMA"},
        {"film.avi", "film.VMA"},
        {"", ".VMA"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChangeFileExt(QString::fromUtf8(c.path), QStringLiteral(".VMA")),
                  QString::fromUtf8(c.expected))
            << c.path;
}

// The folder keeps its slash, so folder and name joined give the path again.
TEST(FilePathsTest, FileNameAndFolderSplitAtTheLastSlash) {
    EXPECT_EQ(ExtractFileName(QStringLiteral("/a/b.c/d.avi")), QStringLiteral("d.avi"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b.c/d.avi")), QStringLiteral("/a/b.c/"));
    EXPECT_EQ(ExtractFileName(QStringLiteral("bare.avi")), QStringLiteral("bare.avi"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("bare.avi")), QString());
}

TEST(ProgramPathsTest, TitleIsTheNameUpToTheFirstDotWithTheRestInLowerCase) {
    EXPECT_EQ(ApplicationTitle(QStringLiteral("/usr/bin/qimsplayer")),
              QStringLiteral("qimsplayer"));
    EXPECT_EQ(ApplicationTitle(QStringLiteral("/opt/QIMSPLAYER.EXE")),
              QStringLiteral("Qimsplayer"));
    EXPECT_EQ(ApplicationTitle(QStringLiteral("/opt/My.Player.bin")), QStringLiteral("My"));
}

TEST(ProgramPathsTest, SettingsFileStandsBesideAWritableExecutable) {
    QTemporaryDir dir;
    EXPECT_EQ(SettingsFileName(dir.filePath(QStringLiteral("qimsplayer"))),
              dir.filePath(QStringLiteral("qimsplayer.INI")));
    // Only the last extension goes here, whereas the title ends at the first dot.
    EXPECT_EQ(SettingsFileName(dir.filePath(QStringLiteral("qims.player.bin"))),
              dir.filePath(QStringLiteral("qims.player.INI")));
}

TEST(ProgramPathsTest, SettingsFileMovesToTheConfigFolderWhenTheProgramFolderIsUnusable) {
    QTemporaryDir config;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // Keeps the test out of the user's own configuration folder.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(SettingsFileName(QStringLiteral("/nonexistent/folder/qimsplayer")),
              config.filePath(QStringLiteral("qimsplayer/qimsplayer.INI")));
    // The call itself creates the subfolder.
    EXPECT_TRUE(QDir(config.filePath(QStringLiteral("qimsplayer"))).exists());
    qputenv("XDG_CONFIG_HOME", old);
}

} // namespace
