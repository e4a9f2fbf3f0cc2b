// Seek-bar previews from their own pipeline, on generated media: the picture of
// the time asked for, files without pictures answered with none, and a release
// that drops the request in flight.
#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "GraphFixture.h"
#include "gst/GstPreviewSource.h"

namespace {

struct Answer {
    QString path;
    RefTime position;
    QImage picture;
    RefTime shownTime;
};

class PreviewFixture : public GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        QObject::connect(&source, &PreviewSource::pictureReady,
                         [this](const QString &path, RefTime position, const QImage &picture,
                                RefTime shownTime) {
                             answers.append({path, position, picture, shownTime});
                         });
    }

    // The answer to one request (none after the deadline).
    std::optional<Answer> ask(const QString &file, RefTime position) {
        const qsizetype before = answers.size();
        source.request(media(file), position);
        if (!waitUntil([&] { return answers.size() > before; }))
            return std::nullopt;
        return answers.last();
    }

    GstPreviewSource source{160};
    QList<Answer> answers;
};

// seconds.avi: luma 20 + 20 x the whole seconds, a key frame at every second. A
// preview shows the key frame at or before the time asked for.
int greyOfSecond(int second) {
    return (20 + 20 * second - 16) * 255 / 219; // limited-range luma in full-range RGB
}

TEST_F(PreviewFixture, PicturesShowTheKeyFrameAtOrBeforeTheTime) {
    struct Case {
        RefTime position;
        int second; // of the key frame shown
    };
    const Case cases[] = {{0, 0},
                          {3 * Second + Second / 5, 3},
                          {7 * Second - Second / 10, 6},
                          {Second / 5, 0},   // backwards, in the same pipeline
                          {10 * Second, 9}}; // the end: the last key frame
    for (const Case &c : cases) {
        const std::optional<Answer> answer = ask(QStringLiteral("seconds.avi"), c.position);
        ASSERT_TRUE(answer) << "no answer at " << c.position;
        EXPECT_EQ(answer->position, c.position);
        ASSERT_EQ(answer->picture.size(), QSize(160, 120)) << "at " << c.position;
        const int grey = qGray(answer->picture.pixel(80, 60));
        EXPECT_NEAR(grey, greyOfSecond(c.second), 6) << "at " << c.position;
        // The picture's own time: every time from there to the one asked for shows it.
        EXPECT_NEAR(static_cast<double>(answer->shownTime), static_cast<double>(c.second * Second),
                    Second / 100.0)
            << "at " << c.position;
    }
}

// A big picture is decoded small where the codec can, and still comes out whole:
// the stripes of the 720p clip (H.264, decoded at full size) and of MPEG-4 Part 2.
TEST_F(PreviewFixture, PicturesKeepTheirColoursAndAspect) {
    for (const char *file : {"rgb-720p.mp4", "rgb-mpeg4.avi"}) {
        const std::optional<Answer> answer = ask(QLatin1String(file), Second / 2);
        ASSERT_TRUE(answer) << file;
        const QSize expected =
            QLatin1String(file) == QLatin1String("rgb-720p.mp4") ? QSize(160, 90) : QSize(160, 120);
        ASSERT_EQ(answer->picture.size(), expected) << file;
        expectStripes(answer->picture, 12);
    }
}

// Every kind of stream gives a picture, whether its decoder hands a frame out at
// once or holds it back for the next (reordered H.264, HEVC, MPEG-2).
TEST_F(PreviewFixture, EveryKindOfStreamGivesAPicture) {
    for (const char *file : {"clip.mpg", "clip-mpeg4.avi", "clip-h265.avi", "clip-vp9.avi",
                             "jumps.mp4", "interlaced-h264.mkv", "rgb10-hevc.mkv"}) {
        for (const RefTime position : {2 * Second, Second / 2}) {
            const std::optional<Answer> answer = ask(QLatin1String(file), position);
            ASSERT_TRUE(answer) << file;
            EXPECT_EQ(answer->picture.width(), 160) << file << " at " << position;
        }
    }
}

// Files without pictures are answered with none, and the source carries on.
TEST_F(PreviewFixture, FilesWithoutPicturesAnswerNone) {
    for (const char *file : {"tone.mp3", "random.avi", "text.avi", "no such file.avi"}) {
        const std::optional<Answer> answer = ask(QLatin1String(file), Second);
        ASSERT_TRUE(answer) << file;
        EXPECT_TRUE(answer->picture.isNull()) << file;
    }
    const std::optional<Answer> answer = ask(QStringLiteral("seconds.avi"), 2 * Second);
    ASSERT_TRUE(answer);
    EXPECT_NEAR(qGray(answer->picture.pixel(80, 60)), greyOfSecond(2), 6);
}

// Bytes this process has read from files so far.
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Once its picture is made, a preview reads little more of the file: near the
// start of a clip, the rest of it is not read and thrown away behind the picture
// (the queues before the decoder bound what is read past the key frame).
TEST_F(PreviewFixture, APreviewDoesNotReadTheRestOfTheFile) {
    const QString file = QStringLiteral("bench-720p.avi");
    const qint64 size = QFileInfo(media(file)).size();
    ASSERT_TRUE(ask(file, 5 * Second)); // the pipeline stands
    spin(500);
    const qint64 before = bytesRead();
    ASSERT_GE(before, 0);
    const std::optional<Answer> answer = ask(file, Second);
    ASSERT_TRUE(answer);
    ASSERT_FALSE(answer->picture.isNull());
    EXPECT_FALSE(waitUntil([&] { return bytesRead() - before > size / 4; }, 1000))
        << bytesRead() - before << " bytes read of a file of " << size;
}

TEST_F(PreviewFixture, AReleaseDropsTheRequestInFlight) {
    source.request(media(QStringLiteral("seconds.avi")), 5 * Second);
    source.release();
    spin(1000);
    EXPECT_TRUE(answers.isEmpty());
    const std::optional<Answer> answer = ask(QStringLiteral("seconds.avi"), 5 * Second);
    ASSERT_TRUE(answer);
    EXPECT_NEAR(qGray(answer->picture.pixel(80, 60)), greyOfSecond(5), 6);
}

} // namespace
