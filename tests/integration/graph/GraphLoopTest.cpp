/*
 * Plays a span of a clip over and over, then checks how the loop ends and that the chapter list
 * follows the rendered file. The tests drive the fixture's graph with setLoop, run, pause and
 * setPositions, then spin the event loop while sampling position() and the completion count. Times
 * are RefTime, with 10,000,000 units to the second.
 */
#include <algorithm>
#include <cstdio>

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "GraphFixture.h"

namespace {

constexpr RefTime kFrame = Second / 25; // the clip's frame rate

using GraphLoop = GraphFixture;

// The span between two markers plays over and over: the position never runs more
// than a frame past its end, nor ends the stream; cleared, playback runs to the end.
TEST_F(GraphLoop, TenPassesNeverRunAFramePastTheEnd) {
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("chapters.mkv"))));
    const RefTime start = Second;
    const RefTime end = Second + 6 * Second / 10;
    ASSERT_TRUE(graph.setLoop(start, end));
    graph.run();

    int passes = 0;
    // Starting from the span's start demands that playback begin there: a first reading near zero
    // would count as a jump and pull `earliest` below its bound.
    RefTime last = start;
    RefTime furthest = 0;
    RefTime earliest = end;
    QElapsedTimer timer;
    timer.start();
    while (passes < 10 && timer.elapsed() < 60'000) {
        spin(2);
        const RefTime now = position();
        furthest = std::max(furthest, now);
        // A drop of more than a quarter second counts as a jump back, here about 0.6 s from 1.6 s
        // to 1.0 s; smaller dips do not.
        if (now < last - Second / 4) {
            ++passes;
            earliest = std::min(earliest, now);
        }
        last = now;
    }
    EXPECT_EQ(passes, 10);
    std::printf("loop %.3f-%.3f s: furthest position %.3f s (%+.1f ms past the end), earliest "
                "after a jump %.3f s\n",
                start / 1e7, end / 1e7, furthest / 1e7, (furthest - end) / 1e4, earliest / 1e7);
    EXPECT_LE(furthest, end + kFrame)
        << "ran past the end by " << (furthest - end) / 10'000 << " ms";
    EXPECT_GE(earliest, start - kFrame);
    EXPECT_EQ(completions, 0);

    // A seek inside the span keeps the loop.
    graph.setPositions(start + Second / 2);
    // From 1.5 s, another 0.8 s of play would reach about 2.3 s had the seek dropped the loop.
    spin(800);
    EXPECT_LE(position(), end + kFrame);

    graph.clearLoop();
    EXPECT_TRUE(waitForCompletion());
    EXPECT_GE(position(), duration() - kFrame);
}

TEST_F(GraphLoop, LoopSurvivesPauseAndEndsWithTheNextRender) {
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("chapters.mkv"))));
    ASSERT_TRUE(graph.setLoop(4 * Second, 5 * Second));
    // An empty span is refused, and the loop from 4 s to 5 s must stay in force.
    EXPECT_FALSE(graph.setLoop(2 * Second, 2 * Second));
    graph.run();
    spin(500);
    graph.pause();
    spin(200);
    graph.run();
    RefTime furthest = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2500) {
        spin(5);
        furthest = std::max(furthest, position());
    }
    EXPECT_LE(furthest, 5 * Second + kFrame);
    EXPECT_EQ(completions, 0);

    // Rendering again drops the loop; if it were kept, playback from 5 s would jump back and never
    // complete.
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("chapters.mkv"))));
    graph.setPositions(5 * Second);
    graph.run();
    EXPECT_TRUE(waitForCompletion()) << "the loop outlived the render";
}

TEST_F(GraphLoop, AMatroskaFilesChaptersAreReadFromItsTableOfContents) {
    int announced = 0;
    QObject::connect(&graph, &MediaGraph::chaptersChanged, [&] { ++announced; });
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("chapters.mkv"))));
    ASSERT_TRUE(waitUntil([this] { return graph.chapters().size() == 3; }, 5000));
    const QList<MediaGraph::Chapter> expected = {{0, QStringLiteral("Opening")},
                                                 {2 * Second, QStringLiteral("Middle")},
                                                 {4 * Second, QStringLiteral("Closing")}};
    EXPECT_EQ(graph.chapters(), expected);
    EXPECT_GE(announced, 1);

    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("clip-mjpeg.avi"))));
    // Leaves time for a late chapter list to show up before the check that there is none.
    spin(300);
    EXPECT_TRUE(graph.chapters().isEmpty());
}

} // namespace
