/*
 * Checks which subtitle file is picked for a film and which names count as subtitles. The choice
 * is made against real, empty files in a temporary folder.
 */
#include "core/SubtitleFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SubtitleFilesTest, CompanionIsThePlainNameFirstThenTheUsersLanguage) {
    // A plain name beats one with a language, and srt beats ass. With neither "de" nor "en"
    // present, film.es.srt is taken before film.fr.srt.
    const struct {
        QStringList files; // beside film.mp4
        const char *expected;
    } cases[] = {
        {{}, ""},
        {{"film.srt", "film.ass"}, "film.srt"},
        {{"film.vtt", "film.ssa"}, "film.ssa"},
        {{"FILM.SRT"}, "FILM.SRT"},
        {{"film.sub", "film.en.srt"}, "film.sub"},
        {{"film.fr.srt", "film.de.srt"}, "film.de.srt"},
        {{"film.fr.srt", "film.DE.ass"}, "film.DE.ass"},
        {{"film.de.ass", "film.de.srt"}, "film.de.srt"},
        {{"film.fr.srt", "film.es.srt"}, "film.es.srt"},
        {{"film.en.vtt", "film.txt", "filmx.srt", "other.srt"}, ""},
        {{"film.part2.en.srt"}, ""},
    };
    for (const auto &c : cases) {
        // A new folder for each case keeps the files of one row from affecting the next. The film
        // itself is not created.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString &name : c.files) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // filePath() of an empty name would give the folder, so "no subtitle" needs its own empty
        // string.
        const QString expected =
            *c.expected ? dir.filePath(QString::fromUtf8(c.expected)) : QString();
        EXPECT_EQ(companionSubtitleFile(dir.filePath(QStringLiteral("film.mp4")),
                                        {QStringLiteral("de"), QStringLiteral("en")}),
                  expected)
            << c.files.join(u' ').toStdString();
    }
}

TEST(SubtitleFilesTest, SubtitleNamesAreKnownInAnyCase) {
    for (const char *name : {"a.srt", "b.ASS", "c.ssa", "d.Vtt", "e.sub"})
        EXPECT_TRUE(isSubtitleFileName(QString::fromUtf8(name))) << name;
    for (const char *name : {"a.mkv", "srt", "a.srt.mp4", "a.idx"})
        EXPECT_FALSE(isSubtitleFileName(QString::fromUtf8(name))) << name;
}

} // namespace
