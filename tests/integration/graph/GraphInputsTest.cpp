/*
 * Feeds the graph files it must refuse, files that are awkward but playable, and calls made in
 * unusual states. Each refusal is followed by a check that the graph is empty yet active, and then
 * by a good file that must still render. The later tests take one graph through rendering,
 * clearing, switching off and on again, and compare the states it reports. They use the fixture's
 * waits, since the graph's messages arrive through the event loop.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "GraphFixture.h"

namespace {

using Inputs = GraphFixture;

// Whatever failed to render, the graph is active and empty, and every transport
// call is harmless.
void expectEmpty(GstMediaGraph &graph) {
    EXPECT_TRUE(graph.active());
    EXPECT_EQ(graph.state(), MediaGraph::Stopped);
    // These calls sit between two checks of the state, so the second check shows that none of them
    // moved an empty graph out of Stopped.
    graph.run();
    graph.pause();
    graph.stop();
    graph.setVolume(-500);
    EXPECT_EQ(graph.state(), MediaGraph::Stopped);
    RefTime position = 0;
    int level = 0;
    EXPECT_FALSE(graph.setPositions(Second));
    EXPECT_FALSE(graph.currentPosition(position));
    EXPECT_FALSE(graph.stopPosition(position));
    EXPECT_FALSE(graph.volume(level));
    EXPECT_TRUE(graph.videoSize().isEmpty());
}

TEST_F(Inputs, UnplayableFilesLeaveTheGraphEmptyAndReusable) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder and an empty path count as not found, just like a missing file. A file that exists
    // but cannot be played is reported as NotMedia.
    struct {
        QString path;
        GstMediaGraph::Failure failure;
    } const cases[] = {
        {media("no-such-file.avi"), GstMediaGraph::Failure::NotFound},
        {folder.path(), GstMediaGraph::Failure::NotFound},
        {QString(), GstMediaGraph::Failure::NotFound},
        {media("empty.avi"), GstMediaGraph::Failure::NotMedia},
        {media("text.avi"), GstMediaGraph::Failure::NotMedia},
        {media("random.avi"), GstMediaGraph::Failure::NotMedia},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A good file is playing before each bad one, so the failed render also has to take down a
        // running graph.
        ASSERT_TRUE(renderAndWait(graph, media("short1.avi")));
        graph.run();
        EXPECT_FALSE(renderAndWait(graph, c.path));
        EXPECT_EQ(graph.lastFailure(), c.failure);
        expectEmpty(graph);
        // Time for a completion left over from the file that was playing to come through; none may
        // be counted.
        spin(100);
        EXPECT_EQ(completions, 0);
    }
    // After the failures a good render must also reset the last failure to None.
    ASSERT_TRUE(renderAndWait(graph, media("short2.avi")));
    EXPECT_EQ(graph.lastFailure(), GstMediaGraph::Failure::None);
    EXPECT_NEAR(duration(), 3 * Second, Second / 10);
}

// GStreamer's MIDI parser never finishes a track holding a real-time status byte
// (found by fuzzing: the end-of-track meta event's 0xFF became 0xFE); such a file
// must not freeze the player. Running status and a sysex message stay playable.
TEST_F(Inputs, AMidiFileThatWouldHangTheParserIsRefusedAtOnce) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile notes(media("notes.mid"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    const QByteArray good = notes.readAll();
    // The file has to end in the end-of-track event FF 2F 00, or the byte changed below would be
    // some other one.
    ASSERT_EQ(good.right(3), QByteArray("\xff\x2f\x00", 3));
    QByteArray spinning = good;
    // The third byte from the end is the event's status byte: FF 2F 00 becomes FE 2F 00, and the
    // track no longer has an end.
    spinning[spinning.size() - 3] = '\xfe';
    const QString path = folder.filePath(QStringLiteral("spinning.mid"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(spinning);
    out.close();

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(renderAndWait(graph, path));
    // A refusal in time is the point here: waiting for a stuck parser until some deadline would
    // also return false, but too late.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(graph.lastFailure(), GstMediaGraph::Failure::NotMedia);
    expectEmpty(graph);
    ASSERT_TRUE(renderAndWait(graph, media("notes.mid")));
    graph.run();
    EXPECT_TRUE(waitForCompletion());
}

TEST_F(Inputs, ATruncatedFilePlaysWhatItHasAndEnds) {
    // Either outcome is accepted: the file renders, plays and completes once, or it is refused and
    // leaves the graph empty.
    if (renderAndWait(graph, media("truncated.avi"))) {
        graph.run();
        ASSERT_TRUE(waitForCompletion());
        // The graph reports completion while still Running; it does not stop itself first.
        EXPECT_EQ(stateAtCompletion, MediaGraph::Running);
        // A second completion would arrive through the event loop, so it gets 300 ms to show up
        // before the count is checked.
        spin(300);
        EXPECT_EQ(completions, 1);
    } else {
        expectEmpty(graph);
    }
    graph.stop();
    EXPECT_TRUE(renderAndWait(graph, media("clip-mjpeg.avi")));
}

TEST_F(Inputs, AwkwardFileNamesPlay) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // In a URI '#' starts a fragment and '%20' stands for a space, so a path turned into one
    // without escaping would point to another file. The others try a space, a leading dash and
    // non-ASCII letters.
    const QString names[] = {
        QStringLiteral("with space.avi"),   QStringLiteral("hash#1.avi"),
        QStringLiteral("per%20cent.avi"),   QStringLiteral("-leading dash.avi"),
        QStringLiteral("ünïcødé 動画.avi"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        ASSERT_TRUE(QFile::copy(media("short3.avi"), path));
        ASSERT_TRUE(renderAndWait(graph, path));
        EXPECT_EQ(graph.videoSize(), QSize(320, 240));
        EXPECT_NEAR(duration(), 3 * Second, Second / 10);
    }
}

TEST_F(Inputs, ARelativePathIsTakenFromTheWorkingFolder) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("QIMS_MEDIA_DIR")));
    const bool rendered = renderAndWait(graph, QStringLiteral("short1.avi"));
    // The working folder belongs to the whole process, so it is put back before the result is
    // checked and later tests start from the usual place.
    QDir::setCurrent(before);
    EXPECT_TRUE(rendered);
}

using Lifecycle = GraphFixture;

TEST_F(Lifecycle, ClearEmptiesTheGraphAndAnotherFileRenders) {
    ASSERT_TRUE(renderAndWait(graph, media("clip-mpeg4.avi")));
    graph.run();
    ASSERT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
    graph.clear();
    // No wait here: the old picture must be gone as soon as clear() returns.
    EXPECT_TRUE(mailbox.latest().isNull());
    expectEmpty(graph);
    ASSERT_TRUE(renderAndWait(graph, media("tone.mp3")));
    // A sound file has no picture, so a size here could only be left over from the clip before.
    EXPECT_TRUE(graph.videoSize().isEmpty());
    graph.run();
    EXPECT_TRUE(waitUntil([this] { return position() > Second / 4; }));
}

TEST_F(Lifecycle, ReportsEveryStateChange) {
    QList<MediaGraph::State> states;
    QObject::connect(&graph, &MediaGraph::stateChanged,
                     [&](MediaGraph::State state) { states << state; });
    ASSERT_TRUE(renderAndWait(graph, media("short1.avi")));
    graph.run();
    graph.pause();
    graph.stop();
    graph.clear();
    graph.setActive(false);
    using enum MediaGraph::State;
    // The list must match exactly. Rendering reports the first Stopped, and clear() after stop()
    // adds no second one because the state does not change.
    EXPECT_EQ(states, (QList<MediaGraph::State>{Stopped, Running, Paused, Stopped, NoGraph}));
}

TEST_F(Lifecycle, DeactivatedGraphDoesNothing) {
    ASSERT_TRUE(renderAndWait(graph, media("short1.avi")));
    graph.run();
    // Starts as true so that the check below also fails if the signal does not come.
    bool activeReported = true;
    QObject::connect(&graph, &MediaGraph::activeChanged, [&](bool on) { activeReported = on; });
    graph.setActive(false);
    EXPECT_FALSE(activeReported);
    EXPECT_FALSE(graph.active());
    EXPECT_EQ(graph.state(), MediaGraph::NoGraph);
    // While inactive the graph refuses files, and run() and clear() leave it in NoGraph.
    EXPECT_FALSE(renderAndWait(graph, media("short1.avi")));
    graph.run();
    graph.clear();
    EXPECT_EQ(graph.state(), MediaGraph::NoGraph);
    RefTime position = 0;
    EXPECT_FALSE(graph.currentPosition(position));

    // Switching on again gives an empty, stopped graph; the earlier file is not brought back, so
    // it is rendered anew.
    graph.setActive(true);
    EXPECT_EQ(graph.state(), MediaGraph::Stopped);
    EXPECT_TRUE(renderAndWait(graph, media("short1.avi")));
}

} // namespace
