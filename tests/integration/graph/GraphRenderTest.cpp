// A render is a request answered later: the calls made before the answer take
// effect after it, in order; a failure is answered too; and a file that cannot
// be read yet (a pipe with no writer) does not hold up the caller.
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "AwaitRender.h"
#include "GraphFixture.h"

namespace {

class RenderRequest : public GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        QObject::connect(&graph, &MediaGraph::rendered, [this](bool ok) { answers << ok; });
        QObject::connect(&graph, &MediaGraph::stateChanged,
                         [this](MediaGraph::State state) { states << state; });
    }

    QList<bool> answers;
    QList<MediaGraph::State> states;
};

TEST_F(RenderRequest, CallsBeforeTheAnswerTakeEffectAfterItInOrder) {
    graph.renderFile(media("seconds.avi"));
    ASSERT_TRUE(answers.isEmpty()) << "answered before the request returned";
    graph.run();
    graph.setPositions(2 * Second);
    graph.pause();
    EXPECT_EQ(graph.state(), MediaGraph::Stopped) << "nothing is rendered before the answer";
    RefTime position = 0;
    EXPECT_FALSE(graph.currentPosition(position));

    ASSERT_TRUE(waitUntil([this] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>{true});
    EXPECT_EQ(
        states.mid(states.size() - 3),
        (QList<MediaGraph::State>{MediaGraph::Stopped, MediaGraph::Running, MediaGraph::Paused}));
    EXPECT_EQ(graph.state(), MediaGraph::Paused);
    EXPECT_FALSE(renderedSize.isEmpty()) << "the video size is known with the answer";
    ASSERT_TRUE(waitUntil([this] {
        RefTime at = 0;
        return graph.currentPosition(at) && at >= 2 * Second - Second / 10;
    })) << "the seek was made after the render";
}

TEST_F(RenderRequest, FailuresAreAnsweredAndLeaveAnEmptyGraph) {
    // A file that is missing, and one dropped by clear() before its answer.
    graph.renderFile(media("missing.avi"));
    graph.run();
    ASSERT_TRUE(waitUntil([this] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>{false});
    EXPECT_EQ(graph.lastFailure(), GstMediaGraph::Failure::NotFound);
    EXPECT_EQ(graph.state(), MediaGraph::Stopped) << "the held run found nothing to run";

    graph.renderFile(media("seconds.avi"));
    graph.run();
    graph.clear();
    EXPECT_EQ(answers, (QList<bool>{false, false})) << "clear() answers the render it drops";
    spin(500);
    EXPECT_EQ(graph.state(), MediaGraph::Stopped) << "the held run went with it";
    EXPECT_TRUE(renderAndWait(graph, media("seconds.avi"))) << "the graph renders again";
}

// A pipe opens only once a writer comes, and the graph opens files on a
// thread of its own: the request returns while nobody writes.
TEST_F(RenderRequest, APipeWithNoWriterYetDoesNotHoldUpTheCaller) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.mkv");
    const QByteArray pipeName = QFile::encodeName(pipe);
    ASSERT_EQ(mkfifo(pipeName.constData(), 0600), 0);
    // The writer may outlast the reader; a closed pipe ends a write with an error.
    std::signal(SIGPIPE, SIG_IGN);

    graph.renderFile(pipe);
    graph.run();
    spin(200);
    EXPECT_TRUE(answers.isEmpty()) << "no answer while nothing can be read";

    // filesrc opens the file again as its pad is activated, so every opening
    // gets the whole file.
    QFile source(media("rgb10-h264.mkv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            QFile out(pipe);
            if (!out.open(QIODevice::WriteOnly))
                return;
            out.write(bytes);
        }
    });
    ASSERT_TRUE(waitUntil([this] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>{true});
    EXPECT_EQ(graph.state(), MediaGraph::Running);
    graph.clear();
    // A reader of our own lets the writer's last opening through.
    done = true;
    const int fd = ::open(pipeName.constData(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(fd);
}

} // namespace
