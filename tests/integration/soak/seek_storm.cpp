// seek_storm FILE [COUNT]: drives the real media graph on FILE with COUNT rapid
// seeks (anywhere from before the start to past the end) and play/pause toggles,
// a few milliseconds apart, as a user hammering the keys would. After every step
// the reported state must be the one asked for and the position within
// 0..duration; afterwards the graph must still play on, pause and stop. Prints
// one summary line; exit status 1 on the first violation.

#include <cstdio>
#include <cstdlib>
#include <random>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "AwaitRender.h"
#include "TestTimes.h"
#include "gst/GstMediaGraph.h"
#include "video/FrameMailbox.h"

namespace {

void serve(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

[[noreturn]] void fail(const char *what, long step) {
    std::fprintf(stderr, "seek_storm: step %ld: %s\n", step, what);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: seek_storm FILE [COUNT]\n");
        return 2;
    }
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000;
    FrameMailbox mailbox;
    GstMediaGraph graph;
    graph.setVideoOutput(&mailbox);
    graph.setActive(true);
    if (!renderAndWait(graph, QString::fromLocal8Bit(argv[1])))
        fail("the file does not render", 0);
    RefTime length = 0;
    if (!graph.stopPosition(length) || length <= 0)
        fail("no duration", 0);

    std::mt19937 random(20240521);
    std::uniform_int_distribution<RefTime> target(-2 * Second, length + 2 * Second);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<int> pause(0, 15);
    MediaGraph::State expected = MediaGraph::Running;
    graph.run();
    long seeks = 0;
    long toggles = 0;
    for (long step = 1; step <= count; ++step) {
        if (pick(random) == 0) {
            expected = expected == MediaGraph::Running ? MediaGraph::Paused : MediaGraph::Running;
            expected == MediaGraph::Running ? graph.run() : graph.pause();
            ++toggles;
        } else {
            graph.setPositions(target(random));
            ++seeks;
        }
        serve(pause(random));
        RefTime position = -1;
        if (graph.state() != expected)
            fail("the graph is not in the state asked for", step);
        if (!graph.currentPosition(position) || position < 0 || position > length)
            fail("the position is outside 0..duration", step);
    }

    // Not stuck: it plays on from the middle, holds when paused, stops.
    graph.setPositions(length / 2);
    graph.run();
    RefTime start = -1;
    graph.currentPosition(start);
    QElapsedTimer timer;
    timer.start();
    RefTime now = start;
    while (now <= start && timer.elapsed() < 5000) {
        serve(50);
        graph.currentPosition(now);
    }
    if (now <= start)
        fail("playback does not advance after the storm", count);
    graph.pause();
    serve(200);
    RefTime held = -1;
    RefTime later = -1;
    graph.currentPosition(held);
    serve(300);
    graph.currentPosition(later);
    if (graph.state() != MediaGraph::Paused || held != later)
        fail("pause does not hold after the storm", count);
    graph.stop();
    if (graph.state() != MediaGraph::Stopped)
        fail("stop does not stop after the storm", count);
    std::printf("seek_storm: %ld seeks and %ld play/pause toggles on %s: ok\n", seeks, toggles,
                argv[1]);
    return 0;
}
