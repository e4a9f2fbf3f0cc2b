// Speed, frame steps and the picture grab on the real graph.
#include <cmath>
#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include "AwaitRender.h"
#include "GraphFixture.h"

namespace {

// The grey level of a frame of frames.avi, where each frame is five levels
// lighter than the one before.
int level(const QImage &picture) {
    return qGray(picture.pixel(picture.width() / 2, picture.height() / 2));
}

class GraphFrameStepTest : public GraphFixture {
protected:
    // Waits for the picture on show to change from `before`; its level.
    int nextLevel(int before) {
        int now = before;
        waitUntil(
            [&] {
                const QImage picture = mailbox.latest();
                now = picture.isNull() ? before : level(picture);
                return std::abs(now - before) >= 3;
            },
            5000);
        return now;
    }
};

// One frame forward and back, across a keyframe (every 10th frame) both ways.
TEST_F(GraphFrameStepTest, StepsMoveExactlyOneFrameEachWay) {
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("frames.avi"))));
    graph.pause();
    ASSERT_TRUE(graph.setPositions(Second * 12 / 25 + Second / 50)); // inside frame 12
    ASSERT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
    spin(500); // the seek's picture settles
    int shown = level(mailbox.latest());
    const int start = shown;
    const bool forward[] = {true, true, false, false, false, false, false, true};
    for (bool step : forward) {
        ASSERT_TRUE(waitUntil([&] { return graph.stepFrame(step); }, 5000))
            << "the previous step never finished";
        const int now = nextLevel(shown);
        // Each frame is 5 levels from its neighbours; the limited range widens that to about 6.
        EXPECT_NEAR(now - shown, step ? 6 : -6, 2) << "from level " << shown;
        shown = now;
    }
    EXPECT_NEAR(shown - start, -6 * 2, 3);
}

TEST_F(GraphFrameStepTest, StepsAreRefusedWhileRunningAndWhileOneIsUnderWay) {
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("frames.avi"))));
    graph.run();
    EXPECT_FALSE(graph.stepFrame(true));
    graph.pause();
    ASSERT_TRUE(waitUntil([this] { return graph.stepFrame(true); }));
    // Held key: the second step comes before the first picture, and is dropped.
    EXPECT_FALSE(graph.stepFrame(true));
}

// A key held down repeats every 30 ms, faster than pictures may come: forward
// steps asked for while one is under way are refused, back steps move the target
// of the one seek waiting. Either way the picture ends where the accepted presses
// took it, at once, with nothing left to run after the key is let go.
TEST_F(GraphFrameStepTest, AHeldKeyStepsWithoutABacklog) {
    // frames.avi: frame n has luma 16 + 5n.
    const auto frameShown = [this] {
        return static_cast<int>(std::lround(level(mailbox.latest()) * 219.0 / 255 / 5));
    };
    struct Case {
        bool forward;
        int startFrame;
    };
    for (const Case c : {Case{true, 8}, Case{false, 30}}) {
        ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("frames.avi"))));
        graph.pause();
        ASSERT_TRUE(graph.setPositions(c.startFrame * Second / 25 + Second / 50));
        ASSERT_TRUE(waitUntil([&] {
            return !mailbox.latest().isNull() && frameShown() == c.startFrame;
        })) << "forward "
            << c.forward;
        spin(300);
        int accepted = 0;
        for (int press = 0; press < 20; ++press) {
            accepted += graph.stepFrame(c.forward);
            spin(30);
        }
        EXPECT_GE(accepted, c.forward ? 2 : 20) << "forward " << c.forward;
        const int target = c.startFrame + (c.forward ? accepted : -accepted);
        EXPECT_TRUE(waitUntil([&] { return frameShown() == target; }, 3000))
            << "forward " << c.forward << ": at frame " << frameShown() << ", not " << target;
        spin(500);
        EXPECT_EQ(frameShown(), target) << "forward " << c.forward << ": still moving";
        graph.clear();
    }
}

// The tone's frequency from the zero crossings of the first channel of
// interleaved 16-bit stereo, over the middle half of `pcm`.
double toneFrequency(const QByteArray &pcm, int sampleRate) {
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype frames = pcm.size() / 4;
    const qsizetype first = frames / 4;
    const qsizetype last = frames * 3 / 4;
    int crossings = 0;
    qsizetype firstCrossing = -1;
    qsizetype lastCrossing = -1;
    for (qsizetype i = first + 1; i < last; ++i)
        if (samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0) {
            if (firstCrossing < 0)
                firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
    if (crossings < 2)
        return 0;
    return (crossings - 1) * double(sampleRate) / double(lastCrossing - firstCrossing);
}

// The sound of a 440 Hz tone played at other speeds, caught in a file sink: it
// takes 1/speed of the time and keeps its pitch within 2 %.
class GraphSpeedTest : public GraphFixture {};

TEST_F(GraphSpeedTest, SoundKeepsItsPitchAtEverySpeed) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("QIMS_MEDIA_DIR"));
    const QString tone = qEnvironmentVariable("QIMS_MEDIA_DIR") + QStringLiteral("/tone.wav");
    QTemporaryDir dir;
    const QByteArray before = qgetenv("QIMS_AUDIO_SINK");
    for (const double speed : {0.25, 0.5, 1.5, 2.0, 4.0}) {
        const QString capture = dir.filePath(QStringLiteral("sound-%1.raw").arg(speed));
        qputenv("QIMS_AUDIO_SINK", "filesink location=" + QFile::encodeName(capture));
        {
            GstMediaGraph player;
            int ends = 0;
            QObject::connect(&player, &MediaGraph::graphCompleted, [&] { ++ends; });
            player.setActive(true);
            player.setRate(speed);
            ASSERT_TRUE(renderAndWait(player, tone));
            player.run();
            ASSERT_TRUE(waitUntil([&] { return ends > 0; })) << "speed " << speed;
            player.setActive(false);
        }
        QFile file(capture);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pcm = file.readAll();
        // tone.wav: 3 s of 44.1 kHz stereo 16-bit.
        const double seconds = pcm.size() / 4.0 / 44100;
        EXPECT_NEAR(seconds, 3.0 / speed, 0.15 * 3.0 / speed) << "speed " << speed;
        EXPECT_NEAR(toneFrequency(pcm, 44100), 440, 440 * 0.02) << "speed " << speed;
    }
    qputenv("QIMS_AUDIO_SINK", before);
}

// The grab is the whole picture at the stream's size with the colour balance
// applied, whatever size the video is shown at.
TEST_F(GraphFrameStepTest, GrabIsTheWholePictureWithTheBalance) {
    mailbox.setView({{}, QSize(32, 24)});
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("frames.avi"))));
    graph.pause();
    ASSERT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
    std::function<QImage()> grab = graph.pictureGrab();
    ASSERT_TRUE(grab);
    const QImage plain = grab();
    EXPECT_EQ(plain.size(), QSize(64, 48));
    MediaGraph::ColorBalance bright;
    bright.brightness = 0.3;
    graph.setColorBalance(bright);
    ASSERT_TRUE(waitUntil([&] {
        grab = graph.pictureGrab();
        return grab && level(grab()) > level(plain) + 40;
    })) << "the balance reaches the grab";
}

} // namespace

// The speed holds from file to file: stereo sound stretched at 2x, then a file
// with mono sound at the same speed. The stretcher kept the stereo file's
// queue across the pipeline's stop and copied it into its new, smaller buffer.
TEST_F(GraphSpeedTest, SpeedHeldIntoAFileWithOtherSoundPlaysOn) {
    graph.setRate(2.0);
    for (int round = 0; round < 3; ++round) {
        for (const char *file : {"demo.avi", "clip.mpg"}) {
            ASSERT_TRUE(renderAndWait(graph, media(QLatin1String(file)))) << file;
            graph.run();
            RefTime position = 0;
            EXPECT_TRUE(waitUntil([&] {
                return graph.currentPosition(position) && position > Second / 2;
            })) << file
                << " plays at 2x";
        }
    }
}
