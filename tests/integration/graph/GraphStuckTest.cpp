// Pipelines that will not stop: the graph waits for them a bounded time and
// goes on without them.
#include <QSignalSpy>

#include "AwaitRender.h"
#include "GraphFixture.h"
#include "gst/GstStateThread.h"

namespace {

// A graph whose sound goes to `audioSink` (a gst-launch description).
class GraphStuck : public GraphFixture {
protected:
    void useAudioSink(const char *audioSink) {
        graph.setActive(false);
        qputenv("QIMS_AUDIO_SINK", audioSink);
        graph.setActive(true);
    }
    void TearDown() override { qputenv("QIMS_AUDIO_SINK", "fakesink"); }

    // A sound output that takes some sound, then stops for good.
    static constexpr const char *kStallingSink = "qimsstall buffers=40 ! fakeaudiosink";

    static constexpr RefTime kTarget = 3 * Second;
    static constexpr int kQuieter = -2000; // centibels

    // Plays until the sound output is stuck, then seeks to kTarget: the seek's
    // flush waits for the stuck thread for ever.
    void seekWhileTheSoundIsStuck() {
        useAudioSink(kStallingSink);
        ASSERT_TRUE(renderAndWait(graph, media("demo.avi")));
        graph.setVolume(kQuieter);
        graph.run();
        spin(2500);
        graph.setPositions(kTarget);
    }

    static QString fixture(const char *name) {
        return QStringLiteral(QIMS_FIXTURES_DIR "/") + QLatin1String(name);
    }
};

// A damaged program stream whose second audio "track" holds a few packets:
// switching to it while paused, then seeking, left the flush waiting for ever.
TEST_F(GraphStuck, AnAudioTrackChosenWhilePausedLetsTheNextSeekThrough) {
    useAudioSink("fakeaudiosink");
    ASSERT_TRUE(renderAndWait(graph, fixture("stuck-seek.mpg")));
    ASSERT_EQ(graph.audioTracks().size(), 2);
    graph.run();
    spin(2000);
    graph.pause();
    graph.setAudioTrack(1);
    EXPECT_EQ(graph.audioTrack(), 1);
    ASSERT_TRUE(graph.setPositions(0));
    EXPECT_TRUE(waitUntil([&] { return position() == 0; }));
    graph.run();
    spin(500);
    EXPECT_EQ(graph.audioTrack(), 1);
    graph.clear();
    EXPECT_EQ(GstStateThread::abandonedCount(), 0);
}

// The seek thread is stuck in the flush: clearing leaves the pipeline to
// itself, and the next file plays on a new one.
TEST_F(GraphStuck, APipelineStuckInASeekIsLeftAndTheNextFilePlays) {
    useAudioSink(kStallingSink);
    ASSERT_TRUE(renderAndWait(graph, media("demo.avi")));
    graph.run();
    spin(2500);
    graph.setPositions(Second / 2);
    spin(300);
    const int abandonedBefore = GstStateThread::abandonedCount();
    graph.clear();
    EXPECT_EQ(GstStateThread::abandonedCount(), abandonedBefore + 1);
    EXPECT_EQ(graph.state(), MediaGraph::Stopped);

    useAudioSink("fakesink");
    ASSERT_TRUE(renderAndWait(graph, media("short.mp4")));
    graph.run();
    EXPECT_TRUE(waitUntil([&] { return position() > Second / 2; }));
}

// A seek that does not settle opens the file again at its target, in the
// state it was in and at the level it had.
TEST_F(GraphStuck, AStalledSeekReopensTheFileAtItsTarget) {
    QSignalSpy recovered(&graph, &MediaGraph::seekRecovered);
    ASSERT_NO_FATAL_FAILURE(seekWhileTheSoundIsStuck());
    ASSERT_TRUE(waitUntil([&] { return recovered.count() > 0; }));
    EXPECT_TRUE(recovered.first().first().toBool());
    EXPECT_EQ(graph.state(), MediaGraph::Running);
    EXPECT_GE(position(), kTarget);
    int centibels = 0;
    EXPECT_TRUE(graph.volume(centibels));
    EXPECT_EQ(centibels, kQuieter);
}

// Pausing waits for the seek being sent; one that is stuck is not waited for.
TEST_F(GraphStuck, PausingWhileASeekIsStuckReopensTheFilePaused) {
    QSignalSpy recovered(&graph, &MediaGraph::seekRecovered);
    ASSERT_NO_FATAL_FAILURE(seekWhileTheSoundIsStuck());
    spin(300);
    graph.pause();
    ASSERT_TRUE(waitUntil([&] { return recovered.count() > 0; }));
    EXPECT_TRUE(recovered.first().first().toBool());
    EXPECT_EQ(graph.state(), MediaGraph::Paused);
    EXPECT_GE(position(), kTarget);
}

} // namespace
