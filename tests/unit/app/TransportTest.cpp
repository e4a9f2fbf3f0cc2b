#include <QFileInfo>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "widgets/Action.h"
#include "widgets/SeekBar.h"

namespace {

using TransportTest = PlayerFixture;

TEST_F(TransportTest, CommandsDoNothingBeforeAFileIsOpened) {
    window->playPauseAction->trigger();
    window->stopAction->trigger();
    window->stepForwardAction->trigger();
    window->stepBackAction->trigger();
    window->pollPosition();
    EXPECT_EQ(graph->state(), MediaGraph::NoGraph);
    EXPECT_TRUE(graph->calls().isEmpty()) << graph->calls().join(", ").toStdString();
    EXPECT_EQ(dialogRuns, 0);
}

// From each graph state, each command leads to the state of the player's table.
struct StateCase {
    const char *name;
    MediaGraph::State from;
    const char *command;
    MediaGraph::State to;
};

class StateTableTest : public PlayerFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateTableTest, CommandMovesGraphToExpectedState) {
    const StateCase &c = GetParam();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    if (c.from != MediaGraph::Stopped)
        window->playPauseAction->trigger(); // running
    if (c.from == MediaGraph::Paused)
        window->playPauseAction->trigger(); // paused
    ASSERT_EQ(graph->state(), c.from);
    const QString command = QLatin1String(c.command);
    if (command == QLatin1String("play"))
        window->playPauseAction->trigger();
    else if (command == QLatin1String("stop"))
        window->stopAction->trigger();
    else if (command == QLatin1String("open"))
        window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(graph->state(), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Transport, StateTableTest,
    ::testing::Values(
        StateCase{"PlayFromStopped", MediaGraph::Stopped, "play", MediaGraph::Running},
        StateCase{"PlayFromPaused", MediaGraph::Paused, "play", MediaGraph::Running},
        StateCase{"PauseWhileRunning", MediaGraph::Running, "play", MediaGraph::Paused},
        StateCase{"StopWhilePaused", MediaGraph::Paused, "stop", MediaGraph::Stopped},
        StateCase{"StopWhileRunning", MediaGraph::Running, "stop", MediaGraph::Stopped},
        StateCase{"StopWhileStopped", MediaGraph::Stopped, "stop", MediaGraph::Stopped},
        StateCase{"OpenWhileStopped", MediaGraph::Stopped, "open", MediaGraph::Stopped},
        StateCase{"OpenWhilePaused", MediaGraph::Paused, "open", MediaGraph::Stopped},
        StateCase{"OpenWhileRunning", MediaGraph::Running, "open", MediaGraph::Stopped}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(TransportTest, OpenRendersIntoAnActivatedGraphAndLeavesItStopped) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    window->OpenMedia(a);
    EXPECT_EQ(graph->calls(), QStringList({"activate", "clear", "render " + a}));
    EXPECT_EQ(window->currentFile(), a);
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
}

TEST_F(TransportTest, OpenDialogSetsInitialDirToTheFilesFolder) {
    dialogAnswer = mediaFile(QStringLiteral("a.avi"));
    window->openAction->trigger();
    EXPECT_EQ(window->currentFile(), *dialogAnswer);
    EXPECT_EQ(window->openDialog().initialFolder, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
}

TEST_F(TransportTest, CancelledOpenDialogChangesNothing) {
    dialogAnswer.reset();
    window->openAction->trigger();
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_TRUE(window->currentFile().isEmpty());
    EXPECT_TRUE(graph->calls().isEmpty());
}

TEST_F(TransportTest, UnplayableFileIsLoadedQuietly) {
    const QString bad = mediaFile(QStringLiteral("bad.avi"));
    graph->failRenderOf(bad);
    openAndPoll(bad);
    window->playPauseAction->trigger();
    window->stopAction->trigger();
    window->stepForwardAction->trigger();
    EXPECT_EQ(window->currentFile(), bad);
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TransportTest, StopSeeksToZeroBeforeStopping) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    playFor(2 * Second);
    graph->clearCalls();
    window->stopAction->trigger();
    EXPECT_EQ(graph->calls(), QStringList({"seek 0", "stop"}));
}

TEST_F(TransportTest, StopOnStoppedGraphDoesNotRewind) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->SetPosition(3 * Second);
    graph->clearCalls();
    window->stopAction->trigger();
    EXPECT_TRUE(graph->calls().isEmpty());
    EXPECT_EQ(graph->position(), 3 * Second);
}

TEST_F(TransportTest, TwoStepsWithinOnePollLandOnTheSameTarget) {
    graph->setDuration(120 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    playFor(10 * Second);
    graph->clearCalls();
    window->stepForwardAction->trigger();
    window->stepForwardAction->trigger();
    EXPECT_EQ(graph->calls(), QStringList({"seek 400000000", "seek 400000000"}));
}

TEST_F(TransportTest, StepsAreNotClampedByThePlayer) {
    graph->setDuration(20 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    playFor(10 * Second);
    graph->clearCalls();
    window->stepBackAction->trigger();
    window->stepForwardAction->trigger();
    EXPECT_EQ(graph->calls(), QStringList({"seek -200000000", "seek 400000000"}));
}

TEST_F(TransportTest, PauseThenPlayResumesAndPlayAfterStopStartsAtZero) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    playFor(2 * Second);
    window->playPauseAction->trigger();
    window->playPauseAction->trigger();
    EXPECT_EQ(graph->position(), 2 * Second);
    window->stopAction->trigger();
    window->playPauseAction->trigger();
    EXPECT_EQ(graph->position(), 0);
}

TEST_F(TransportTest, TimerPollsPositionsInEveryActiveState) {
    graph->setDuration(7 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    EXPECT_EQ(window->stopPosition(), 7 * Second);
    window->playPauseAction->trigger();
    playFor(3 * Second);
    EXPECT_EQ(window->position(), 3 * Second);
    window->playPauseAction->trigger();
    window->SetPosition(5 * Second);
    EXPECT_EQ(window->position(), 3 * Second) << "only the poll writes the position";
    window->pollPosition();
    EXPECT_EQ(window->position(), 5 * Second);
}

TEST_F(TransportTest, CompletionStopsAndRewinds) {
    graph->setDuration(2 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    graph->clearCalls();
    graph->advance(3 * Second);
    EXPECT_EQ(graph->calls().mid(0, 2), QStringList({"seek 0", "stop"}));
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
    EXPECT_EQ(graph->position(), 0);
}

TEST_F(TransportTest, PlayEnablesColourControl) {
    EXPECT_FALSE(window->colorControlAction->enabled());
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    EXPECT_TRUE(window->colorControlAction->enabled());
}

// The seek bar refreshes itself only while the graph runs; after these commands it
// shows at once where the graph now stands (whole seconds), as the display does.
struct SeekBarCase {
    const char *name;
    const char *command;
    int expectedSecond;
};

class SeekBarFollowsTest : public PlayerFixture,
                           public ::testing::WithParamInterface<SeekBarCase> {};

TEST_P(SeekBarFollowsTest, BarShowsTheGraphsPositionAfterTheCommand) {
    const SeekBarCase &c = GetParam();
    graph->setDuration(600 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    auto *bar = window->findChild<SeekBar *>();
    ASSERT_NE(bar, nullptr);
    window->playPauseAction->trigger();
    playFor(200 * Second);
    bar->refresh(); // its one-second refresh while running
    ASSERT_EQ(bar->value(), 200);
    const QString command = QLatin1String(c.command);
    if (command == QLatin1String("stop")) {
        window->stopAction->trigger();
    } else if (command == QLatin1String("paused step")) {
        window->playPauseAction->trigger();
        pressKey(VK::Right);
    } else if (command == QLatin1String("open")) {
        graph->setDuration(90 * Second);
        window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
        EXPECT_EQ(bar->maximum(), 90);
    } else if (command == QLatin1String("end")) {
        playFor(400 * Second);
    }
    EXPECT_EQ(bar->value(), c.expectedSecond);
}

INSTANTIATE_TEST_SUITE_P(Transport, SeekBarFollowsTest,
                         ::testing::Values(SeekBarCase{"Stop", "stop", 0},
                                           SeekBarCase{"StepWhilePaused", "paused step", 230},
                                           SeekBarCase{"OpenAnotherFile", "open", 0},
                                           SeekBarCase{"EndOfTheMedia", "end", 0}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
