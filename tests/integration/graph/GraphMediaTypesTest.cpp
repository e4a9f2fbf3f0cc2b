// Every media type the launcher offers plays: a small file of each, made by
// ffmpeg, is named with that type by the desktop's MIME database and plays.
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "AwaitRender.h"
#include "GraphFixture.h"
#include "core/PlayableTypes.h"

namespace {

struct Sample {
    const char *name;    // the file's name; its suffix tells ffmpeg the container
    const char *options; // ffmpeg's output options; empty: a file of the generated media
    bool video;
};

const Sample samples[] = {
    {"clip.avi", "-c:v mpeg4 -c:a libmp3lame", true},
    {"clip.mpg", "-c:v mpeg2video -c:a mp2 -f vob", true},
    {"clip.ts", "-c:v mpeg2video -c:a mp2", true},
    {"clip.mp4", "-c:v libx264 -c:a aac", true},
    {"clip.m4v", "-c:v libx264 -c:a aac -f mp4", true},
    {"clip.mov", "-c:v libx264 -c:a aac", true},
    {"clip.mkv", "-c:v libx264 -c:a libvorbis", true},
    {"clip.webm", "-c:v libvpx -c:a libvorbis", true},
    {"clip.ogv", "-c:v libtheora -c:a libvorbis", true},
    {"clip.flv", "-c:v flv -c:a libmp3lame -ar 44100", true},
    {"clip.3gp", "-c:v h263 -s 176x144 -c:a aac -ar 8000 -ac 1", true},
    {"clip.3g2", "-c:v h263 -s 176x144 -c:a aac -ar 8000 -ac 1", true},
    {"clip.wmv", "-c:v wmv2 -c:a wmav2", true},
    {"tone.mp3", "-c:a libmp3lame", false},
    {"tone.wav", "-c:a pcm_s16le", false},
    {"notes.mid", "", false},
    {"tone.flac", "-c:a flac", false},
    {"tone.ogg", "-c:a libvorbis", false},
    {"tone.opus", "-c:a libopus", false},
    {"tone.m4a", "-c:a aac", false},
    {"tone.aac", "-c:a aac -f adts", false},
    {"tone.mka", "-c:a libvorbis", false},
    {"tone.weba", "-c:a libopus -f webm", false},
    {"tone.wma", "-c:a wmav2", false},
    {"tone.ac3", "-c:a ac3", false},
};

// Types this MIME database cannot tell from a file (newer ones can), with the
// type it gives their sample: the registered name of AVI, and WebM with sound
// alone (told by the name *.weba).
const QHash<QString, QString> untold = {
    {QStringLiteral("video/vnd.avi"), QStringLiteral("video/x-msvideo")},
    {QStringLiteral("audio/webm"), QStringLiteral("video/webm")},
};

// One second of colour bars and a tone (or the tone alone) in the sample's form.
bool make(const Sample &sample, const QString &path) {
    QStringList arguments = {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"), QStringLiteral("-y")};
    if (sample.video)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("testsrc2=s=160x120:r=25:d=1");
    arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
              << QStringLiteral("sine=f=440:d=1");
    arguments << QString::fromLatin1(sample.options).split(QLatin1Char(' ')) << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(60'000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

class GraphMediaTypesTest : public GraphFixture {};

TEST_F(GraphMediaTypesTest, EveryListedTypeHasASampleThatPlays) {
    QTemporaryDir dir;
    const QMimeDatabase database;
    QSet<QString> covered; // the samples' types, their aliases and the types they belong to
    for (const Sample &sample : samples) {
        SCOPED_TRACE(sample.name);
        QString path = dir.filePath(QLatin1String(sample.name));
        if (*sample.options)
            ASSERT_TRUE(make(sample, path));
        else
            path = media(QLatin1String(sample.name));
        // As a file manager names it, by its name and content, and by content alone.
        for (const QMimeType &type :
             {database.mimeTypeForFile(path),
              database.mimeTypeForFile(path, QMimeDatabase::MatchContent)}) {
            covered << type.name();
            for (const QString &name : type.aliases() + type.allAncestors())
                covered << name;
        }

        ASSERT_TRUE(renderAndWait(graph, path));
        EXPECT_EQ(graph.videoSize().isEmpty(), !sample.video);
        graph.run();
        RefTime position = 0;
        EXPECT_TRUE(waitUntil([&] {
            return completions > 0 || (graph.currentPosition(position) && position > Second / 4);
        })) << "it plays";
        // A raw AAC stream's duration is estimated once it plays.
        RefTime length = 0;
        EXPECT_TRUE(graph.stopPosition(length) && length > Second / 2) << "its duration";
        graph.clear();
        completions = 0;
    }
    for (const QString &listed : playableMimeTypes()) {
        const QMimeType known = database.mimeTypeForName(untold.value(listed, listed));
        ASSERT_TRUE(known.isValid()) << qPrintable(listed) << " is no type the desktop knows";
        EXPECT_TRUE(covered.contains(known.name()))
            << qPrintable(listed) << " has no sample (" << qPrintable(known.name()) << ")";
    }
}

} // namespace
