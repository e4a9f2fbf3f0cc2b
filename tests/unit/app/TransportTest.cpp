/*
 * Checks that the window's transport commands, its open dialog and its seek bar act on the player
 * and follow it. Actions are triggered directly, the dialog is answered by the fixture's script,
 * and the fake graph records what reached it. A parameterised test runs the seek bar through the
 * commands that move the position.
 */
#include <QFileInfo>

#include "TestTimes.h"
#include "WindowFixture.h"
#include "widgets/Action.h"
#include "widgets/SeekBar.h"

namespace {

using TransportTest = WindowFixture;

// The transport's rules are the core's (tests/unit/player/TransportTest.cpp); here the
// window's commands and dialogs around them.
TEST_F(TransportTest, CommandsDoNothingBeforeAFileIsOpened) {
    window->playPauseAction->trigger();
    window->stopAction->trigger();
    window->stepForwardAction->trigger();
    window->stepBackAction->trigger();
    player().poll();
    EXPECT_EQ(graph->state(), MediaGraph::NoGraph);
    EXPECT_TRUE(graph->calls().isEmpty()) << graph->calls().join(", ").toStdString();
    EXPECT_EQ(dialogRuns, 0);
}

TEST_F(TransportTest, OpenDialogSetsInitialDirToTheFilesFolder) {
    // The script reads the answer when the dialog runs, so it has to be set before the action is
    // triggered.
    dialogAnswer = mediaFile(QStringLiteral("a.avi"));
    window->openAction->trigger();
    EXPECT_EQ(player().currentFile(), *dialogAnswer);
    // The folder is kept with its trailing slash.
    EXPECT_EQ(window->openDialog().initialFolder, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
}

TEST_F(TransportTest, CancelledOpenDialogChangesNothing) {
    // An empty answer stands for a cancelled dialog. The count of runs shows that the dialog did
    // open.
    dialogAnswer.reset();
    window->openAction->trigger();
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_TRUE(player().currentFile().isEmpty());
    EXPECT_TRUE(graph->calls().isEmpty());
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

// Each case repeats the same start, 200 seconds into a running 600-second file, and then runs one
// command.
class SeekBarFollowsTest : public WindowFixture,
                           public ::testing::WithParamInterface<SeekBarCase> {};

TEST_P(SeekBarFollowsTest, BarShowsTheGraphsPositionAfterTheCommand) {
    const SeekBarCase &c = GetParam();
    graph->setDuration(600 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    auto *bar = window->findChild<SeekBar *>();
    ASSERT_NE(bar, nullptr);
    window->playPauseAction->trigger();
    playFor(200 * Second);
    // Called by hand, because the test does not wait for the bar's own timer.
    bar->refresh(); // its one-second refresh while running
    ASSERT_EQ(bar->value(), 200);
    const QString command = QLatin1String(c.command);
    if (command == QLatin1String("stop")) {
        window->stopAction->trigger();
    } else if (command == QLatin1String("paused step")) {
        window->playPauseAction->trigger();
        // The graph is paused, so no timed refresh would move the bar: the step itself has to take
        // it from 200 to 230.
        pressKey(VK::Right);
    } else if (command == QLatin1String("open")) {
        // The new duration must be set before the file is opened, since the bar takes its maximum
        // from it.
        graph->setDuration(90 * Second);
        player().open(mediaFile(QStringLiteral("b.avi")));
        EXPECT_EQ(bar->maximum(), 90);
    } else if (command == QLatin1String("end")) {
        // 200 + 400 reaches the full 600 seconds, so the file completes and the bar returns to 0.
        playFor(400 * Second);
    }
    // A command text that matches no branch would leave the bar at 200, which no case expects.
    EXPECT_EQ(bar->value(), c.expectedSecond);
}

// The names become part of the test names, where GoogleTest allows no spaces; the command texts
// may contain them.
INSTANTIATE_TEST_SUITE_P(Transport, SeekBarFollowsTest,
                         ::testing::Values(SeekBarCase{"Stop", "stop", 0},
                                           SeekBarCase{"StepWhilePaused", "paused step", 230},
                                           SeekBarCase{"OpenAnotherFile", "open", 0},
                                           SeekBarCase{"EndOfTheMedia", "end", 0}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
