/*
 * Checks that closing the player saves the markers, then clears and deactivates the graph, and
 * that a failed save does not hold this up. The graph pointer stays usable after close(), since
 * the player still exists.
 */
#include <QDir>
#include <QFile>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "player/PlayerMarkers.h"

namespace {

using ShutdownTest = PlayerFixture;

TEST_F(ShutdownTest, CloseWithoutFileIsQuiet) {
    player->close();
    EXPECT_EQ(graph->calls(), QStringList({"clear", "deactivate"}));
    EXPECT_EQ(graph->state(), MediaGraph::NoGraph);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ShutdownTest, CloseSavesMarkersBeforeTearingTheGraphDown) {
    graph->setDuration(60 * Second);
    player->markers().setSaving(true);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    player->playPause();
    // The graph is still running at 7 s when the player closes, so the position has to be read
    // before the clear.
    playFor(7 * Second);
    graph->clearCalls();
    player->close();
    EXPECT_EQ(graph->calls(), QStringList({"clear", "deactivate"}));
    QFile f(dir.filePath(QStringLiteral("a.VMA")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 40);
    // 7 s is 70,000,000 units, or 0x042C1D80, stored low byte first.
    EXPECT_EQ(bytes.mid(0, 8), QByteArray("\x80\x1d\x2c\x04\x00\x00\x00\x00", 8));
    EXPECT_EQ(graph->state(), MediaGraph::NoGraph);
}

TEST_F(ShutdownTest, UnwritableMarkerFileDoesNotStopTheClose) {
    player->markers().setSaving(true);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    // A folder where the marker file should go: the save is refused quietly.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.VMA")));
    // True means that nothing was thrown out of close(), not even a quiet EAbort.
    EXPECT_TRUE(guard([&] { player->close(); }));
    EXPECT_EQ(graph->state(), MediaGraph::NoGraph);
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
