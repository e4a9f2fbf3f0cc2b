#include <QDir>
#include <QFile>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "widgets/Action.h"

namespace {

using ShutdownTest = PlayerFixture;

TEST_F(ShutdownTest, CloseWithoutFileIsQuiet) {
    window->closeAction->trigger();
    EXPECT_EQ(graph->calls(), QStringList({"clear", "deactivate"}));
    EXPECT_EQ(graph->state(), MediaGraph::NoGraph);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ShutdownTest, ClosingTheWindowRunsTheCloseSequenceOnce) {
    window->show();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    graph->clearCalls();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(graph->calls(), QStringList({"clear", "deactivate"}));
}

TEST_F(ShutdownTest, CloseSavesMarkersBeforeTearingTheGraphDown) {
    graph->setDuration(60 * Second);
    window->saveMarkersAction->trigger();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    playFor(7 * Second);
    window->closeAction->trigger();
    QFile f(dir.filePath(QStringLiteral("a.VMA")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 40);
    EXPECT_EQ(bytes.mid(0, 8), QByteArray("\x80\x1d\x2c\x04\x00\x00\x00\x00", 8));
    EXPECT_EQ(graph->state(), MediaGraph::NoGraph);
}

TEST_F(ShutdownTest, UnwritableMarkerFileDoesNotStopTheClose) {
    window->show();
    window->saveMarkersAction->trigger();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    // A folder where the marker file should go: the save is refused quietly.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.VMA")));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(graph->state(), MediaGraph::NoGraph);
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
