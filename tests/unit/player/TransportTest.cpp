/*
 * Checks the transport commands of the player: play, pause, stop, steps, seeks and the end of a
 * file, along with the signals sent to the views. Each test opens a file, gives commands and
 * compares the calls the fake graph recorded or the state it reached. The player keeps its own
 * copy of the position, refreshed only by poll(), and several tests depend on the difference
 * between that copy and the graph's position.
 */
#include "PlayerFixture.h"
#include "TestTimes.h"
#include "player/RecentFiles.h"
#include "player/VolumeControl.h"

namespace {

using TransportTest = PlayerFixture;

// Without a graph the commands must not even reach it, so the list of calls has to stay empty.
TEST_F(TransportTest, CommandsDoNothingBeforeAFileIsOpened) {
    player->playPause();
    player->stop();
    player->stepForward();
    player->stepBack();
    player->poll();
    EXPECT_EQ(graph->state(), MediaGraph::NoGraph);
    EXPECT_TRUE(graph->calls().isEmpty()) << graph->calls().join(", ").toStdString();
}

// From each graph state, each command leads to the state of the player's table.
struct StateCase {
    const char *name;
    MediaGraph::State from;
    const char *command;
    MediaGraph::State to;
};

// WithParamInterface adds only the parameter, since PlayerFixture is already a test class and
// TestWithParam would bring in a second one.
class StateTableTest : public PlayerFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateTableTest, CommandMovesGraphToExpectedState) {
    const StateCase &c = GetParam();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    // The open leaves the graph stopped. One playPause makes it run and a second pauses it, so the
    // paused case passes through both lines.
    if (c.from != MediaGraph::Stopped)
        player->playPause(); // running
    if (c.from == MediaGraph::Paused)
        player->playPause(); // paused
    ASSERT_EQ(graph->state(), c.from);
    const QString command = QLatin1String(c.command);
    if (command == QLatin1String("play"))
        player->playPause();
    else if (command == QLatin1String("stop"))
        player->stop();
    else if (command == QLatin1String("open"))
        player->open(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(graph->state(), c.to);
}

// Opening always ends in Stopped, whatever ran before, so a new file does not start by itself. The
// names become part of the test names and must be unique and made of letters, digits or
// underscores.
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
    player->open(a);
    // The activation comes first because the player starts without a graph; a later open begins
    // with the clear.
    EXPECT_EQ(graph->calls(), QStringList({"activate", "clear", "render " + a}));
    EXPECT_EQ(player->currentFile(), a);
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
}

// A render answered later: what the player does after asking for it (the mute, the
// resume at marker 0, play) waits in the graph and follows the answer in the order of
// a render answered at once; the recent files take the file only when it plays.
TEST_F(TransportTest, RulesAfterARenderAnsweredLaterKeepTheirOrder) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    const QString bad = mediaFile(QStringLiteral("bad.avi"));
    graph->failRenderOf(bad);
    const QString first = mediaFile(QStringLiteral("first.avi"));
    graph->setDuration(60 * Second);
    graph->setHasAudio(true);
    // This file is rendered at once, so it is in the recent files before the delayed answers
    // begin.
    openAndPoll(first);
    player->volume().toggleMute();
    ASSERT_TRUE(player->volume().muted());
    graph->setAnswerLater(true);
    player->open(a);
    player->playPause();
    EXPECT_TRUE(graph->renderPending());
    EXPECT_EQ(player->recentFiles().files(), QStringList({first})) << "listed before it plays";
    // Marks how many calls came before the answer, so that only those made by the answer are
    // compared below.
    const QStringList held = graph->calls();
    graph->answerRender();
    const QStringList after = graph->calls().mid(held.size());
    // The mute set on the earlier file is applied to the new one before it runs, so no sound gets
    // through first.
    EXPECT_EQ(after, QStringList({"volume -10000", "run"})) << after.join(", ").toStdString();
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    // The newest file stands in front, and it is listed only now that the render has succeeded.
    EXPECT_EQ(player->recentFiles().files(), QStringList({a, first}));

    player->open(bad);
    graph->answerRender();
    EXPECT_EQ(player->recentFiles().files(), QStringList({a, first}))
        << "a file that does not play";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TransportTest, UnplayableFileIsLoadedQuietly) {
    const QString bad = mediaFile(QStringLiteral("bad.avi"));
    graph->failRenderOf(bad);
    openAndPoll(bad);
    // Nothing was rendered, so the commands have nothing to play, but they must neither throw nor
    // leave the stopped state.
    player->playPause();
    player->stop();
    player->stepForward();
    EXPECT_EQ(player->currentFile(), bad);
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TransportTest, StopSeeksToZeroBeforeStopping) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    player->playPause();
    playFor(2 * Second);
    graph->clearCalls();
    player->stop();
    // The order matters: the seek comes first, so the graph is already at the start when it stops.
    EXPECT_EQ(graph->calls(), QStringList({"seek 0", "stop"}));
}

TEST_F(TransportTest, StopOnStoppedGraphDoesNotRewind) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    // A stopped graph can still be moved. The stop must not seek again, or the position picked
    // here would be lost.
    player->setPosition(3 * Second);
    graph->clearCalls();
    player->stop();
    EXPECT_TRUE(graph->calls().isEmpty());
    EXPECT_EQ(graph->position(), 3 * Second);
}

TEST_F(TransportTest, TwoStepsWithinOnePollLandOnTheSameTarget) {
    graph->setDuration(120 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    player->playPause();
    playFor(10 * Second);
    graph->clearCalls();
    player->stepForward();
    player->stepForward();
    // Both steps start from the position last polled, 10 s, and add 30 s, so both seek to 40 s, or
    // 400,000,000 units. Without a poll in between they do not add up to 70 s.
    EXPECT_EQ(graph->calls(), QStringList({"seek 400000000", "seek 400000000"}));
}

TEST_F(TransportTest, StepsAreNotClampedByThePlayer) {
    graph->setDuration(20 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    player->playPause();
    playFor(10 * Second);
    graph->clearCalls();
    player->stepBack();
    player->stepForward();
    // From 10 s the step back gives -20 s and the step forward 40 s, both outside the 20 s file.
    // The second still counts from the polled 10 s and not from the first target.
    EXPECT_EQ(graph->calls(), QStringList({"seek -200000000", "seek 400000000"}));
}

TEST_F(TransportTest, PauseThenPlayResumesAndPlayAfterStopStartsAtZero) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    player->playPause();
    playFor(2 * Second);
    player->playPause();
    player->playPause();
    // Pausing keeps the position at 2 s, while the stop below seeks to 0, so the next play begins
    // there.
    EXPECT_EQ(graph->position(), 2 * Second);
    player->stop();
    player->playPause();
    EXPECT_EQ(graph->position(), 0);
}

TEST_F(TransportTest, TimerPollsPositionsInEveryActiveState) {
    graph->setDuration(7 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    EXPECT_EQ(player->stopPosition(), 7 * Second);
    player->playPause();
    playFor(3 * Second);
    EXPECT_EQ(player->position(), 3 * Second);
    player->playPause();
    // Moves the graph to 5 s at once, but the player's own position stays at 3 s until the poll
    // below.
    player->setPosition(5 * Second);
    EXPECT_EQ(player->position(), 3 * Second) << "only the poll writes the position";
    player->poll();
    EXPECT_EQ(player->position(), 5 * Second);
}

TEST_F(TransportTest, CompletionStopsAndRewinds) {
    graph->setDuration(2 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    player->playPause();
    graph->clearCalls();
    // 3 s run past the 2 s duration, so the completion is handled inside this call, without a
    // poll.
    graph->advance(3 * Second);
    // Only the first two calls are compared, as a playlist may open its next entry after them.
    EXPECT_EQ(graph->calls().mid(0, 2), QStringList({"seek 0", "stop"}));
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
    EXPECT_EQ(graph->position(), 0);
}

// What the views are told: the transport commanded, the seeks, the tick and its reads.
TEST_F(TransportTest, ViewsHearOfTransportSeeksAndTicks) {
    QList<MediaGraph::State> commanded;
    QObject::connect(player.get(), &Player::transportChanged,
                     [&](MediaGraph::State state) { commanded << state; });
    int sought = 0, ticks = 0, polls = 0, durations = 0, statuses = 0;
    QObject::connect(player.get(), &Player::sought, [&] { ++sought; });
    QObject::connect(player.get(), &Player::ticking, [&] { ++ticks; });
    QObject::connect(player.get(), &Player::polled, [&] { ++polls; });
    QObject::connect(player.get(), &Player::durationChanged, [&] { ++durations; });
    QObject::connect(player.get(), &Player::statusChanged, [&] { ++statuses; });
    // Without a graph a poll announces the tick but reads nothing, so polled is not sent.
    player->poll();
    EXPECT_EQ(ticks, 1) << "the tick begins also without a graph";
    EXPECT_EQ(polls, 0);
    graph->setDuration(9 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    // One status change comes from the open and one from its poll; the earlier poll without a
    // graph sent none.
    EXPECT_EQ(statuses, 2) << "the open and the tick";
    EXPECT_EQ(durations, 1);
    player->poll();
    EXPECT_EQ(durations, 1) << "the duration was known";
    EXPECT_EQ(polls, 2);
    player->playPause();
    player->playPause();
    player->stop();
    // Only commands appear here. The open also left the graph stopped, but it is not reported as a
    // transport change.
    EXPECT_EQ(commanded, (QList<MediaGraph::State>{MediaGraph::Running, MediaGraph::Paused,
                                                   MediaGraph::Stopped}));
    EXPECT_EQ(sought, 1) << "stop seeks to 0";
}

} // namespace
