/*
 * Keeps three lists of media types in step: playableMimeTypes(), the MimeType line of the desktop
 * file and the mediatype elements of the metainfo file. Each is turned into a set, so order does
 * not matter, and both files are compared with the list in the code.
 */
#include "core/PlayableTypes.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString dataFile(const char *name) {
    QFile file(QStringLiteral(QIMS_DATA_DIR "/") + QLatin1String(name));
    // After a failed open the text is empty, so the checks that use it fail as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

QSet<QString> listed() {
    const QStringList &types = playableMimeTypes();
    return {types.begin(), types.end()};
}

} // namespace

// The launcher and the metainfo offer exactly the types the player plays (the
// integration tests play a sample of each).
TEST(PlayableTypes, LauncherAndMetainfoListExactlyThePlayableTypes) {
    // A set drops repeats, so duplicates show only as a difference in size.
    EXPECT_EQ(playableMimeTypes().size(), listed().size()) << "a type listed twice";
    // The final semicolon stays outside the capture, otherwise the split would yield an empty last
    // type.
    const QRegularExpression mimeLine(QStringLiteral("^MimeType=(.*);$"),
                                      QRegularExpression::MultilineOption);
    const QRegularExpressionMatch line =
        mimeLine.match(dataFile("io.github.qimsplayer.qimsplayer.desktop"));
    ASSERT_TRUE(line.hasMatch());
    const QStringList launcher = line.captured(1).split(QLatin1Char(';'));
    EXPECT_EQ(QSet<QString>(launcher.begin(), launcher.end()), listed());

    const QRegularExpression mediaType(QStringLiteral("<mediatype>([^<]+)</mediatype>"));
    QSet<QString> metainfo;
    for (const QRegularExpressionMatch &match :
         mediaType.globalMatch(dataFile("io.github.qimsplayer.qimsplayer.metainfo.xml")))
        metainfo.insert(match.captured(1));
    EXPECT_EQ(metainfo, listed());
}
