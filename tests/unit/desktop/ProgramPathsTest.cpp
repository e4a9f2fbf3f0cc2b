/*
 * Checks how the title and the settings file are derived from the path of the executable, with
 * temporary folders in place of the program and configuration folders.
 */
#include "desktop/ProgramPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramPathsTest, TitleIsTheNameUpToTheFirstDotWithTheRestInLowerCase) {
    EXPECT_EQ(ApplicationTitle(QStringLiteral("/usr/bin/qimsplayer")),
              QStringLiteral("qimsplayer"));
    // The cut at the first dot leaves QIMSPLAYER, of which the first letter stays and the rest
    // goes to lower case.
    EXPECT_EQ(ApplicationTitle(QStringLiteral("/opt/QIMSPLAYER.EXE")),
              QStringLiteral("Qimsplayer"));
    EXPECT_EQ(ApplicationTitle(QStringLiteral("/opt/My.Player.bin")), QStringLiteral("My"));
}

TEST(ProgramPathsTest, SettingsFileStandsBesideAWritableExecutable) {
    QTemporaryDir dir;
    EXPECT_EQ(SettingsFileName(dir.filePath(QStringLiteral("qimsplayer"))),
              dir.filePath(QStringLiteral("qimsplayer.INI")));
    // Unlike the title, this name loses only its last extension.
    EXPECT_EQ(SettingsFileName(dir.filePath(QStringLiteral("qims.player.bin"))),
              dir.filePath(QStringLiteral("qims.player.INI")));
}

TEST(ProgramPathsTest, SettingsFileMovesToTheConfigFolderWhenTheProgramFolderIsUnusable) {
    QTemporaryDir config;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(SettingsFileName(QStringLiteral("/nonexistent/folder/qimsplayer")),
              config.filePath(QStringLiteral("qimsplayer/qimsplayer.INI")));
    // Nothing in the test makes this folder, so asking for the name has to create it.
    EXPECT_TRUE(QDir(config.filePath(QStringLiteral("qimsplayer"))).exists());
    qputenv("XDG_CONFIG_HOME", old);
}

} // namespace
