/*
 * Pins how a path is split at its last slash and how the extension of the name alone is replaced,
 * using plain strings with no file behind them.
 */
#include "core/FilePaths.h"

#include <gtest/gtest.h>

namespace {

TEST(FilePathsTest, ChangeFileExtReplacesOnlyTheLastExtensionOfTheName) {
    // A dot in a folder name is no extension, so "/my.videos/film" gains ".VMA" at its end. An
    // empty path yields the bare extension.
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

TEST(FilePathsTest, FileNameAndFolderSplitAtTheLastSlash) {
    EXPECT_EQ(ExtractFileName(QStringLiteral("/a/b.c/d.avi")), QStringLiteral("d.avi"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b.c/d.avi")), QStringLiteral("/a/b.c/"));
    EXPECT_EQ(ExtractFileName(QStringLiteral("bare.avi")), QStringLiteral("bare.avi"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("bare.avi")), QString());
}

} // namespace
