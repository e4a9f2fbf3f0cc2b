#include <QDir>
#include <QFile>

#include "TestTimes.h"
#include "WindowFixture.h"
#include "widgets/Action.h"

namespace {

// The close sequence is the core's (tests/unit/player/ShutdownTest.cpp); here the close
// box runs it.
using ShutdownTest = WindowFixture;

TEST_F(ShutdownTest, ClosingTheWindowRunsTheCloseSequenceOnce) {
    window->show();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    graph->clearCalls();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(graph->calls(), QStringList({"clear", "deactivate"}));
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
