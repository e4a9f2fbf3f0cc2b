// The main window over the player core on the real GStreamer graph with generated media.
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestTimes.h"
#include "app/MainWindow.h"
#include "fakes/ErrorBoxRecorder.h"
#include "gst/GstMediaGraph.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "player/Player.h"
#include "player/VolumeControl.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

// Test media is found through an environment variable; when it is unset, names resolve against the
// current directory.
QString media(const char *name) {
    return QDir(qEnvironmentVariable("QIMS_MEDIA_DIR")).filePath(QLatin1String(name));
}

// Runs the event loop (bus messages, the tick) until `done` holds or `ms` pass.
bool waitFor(const std::function<bool()> &done, int ms) {
    // Tests the condition before the clock, so one that already holds succeeds without running
    // events. A condition that is never true turns this into a fixed delay with the event loop
    // running.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class PlayerIntegrationTest : public ::testing::Test {
protected:
    // Builds a real window on a GStreamer graph, with the settings file in a temporary folder so
    // that runs do not affect each other.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto graph = std::make_unique<GstMediaGraph>();
        // Kept because ownership moves into the window, while the video output can be set only
        // once that window and its frames exist.
        GstMediaGraph *gstGraph = graph.get();
        window = std::make_unique<MainWindow>(
            std::move(graph), dir.filePath(QStringLiteral("qimsplayer.INI")), errorBox);
        gstGraph->setVideoOutput(&window->videoWindow().frames());
        playList = std::make_unique<PlayListPanel>(*window);
        window->setPanels({.playList = playList.get()});
        window->resize(640, 480);
        window->show();
    }
    void TearDown() override {
        // The window must drop its pointer to the panel before the panel goes, and the panel was
        // built on the window, so the window goes last.
        window->setPanels({});
        playList.reset();
        window.reset();
    }
    // Gives a test its own file in the temporary folder, so whatever the player writes beside it
    // stays out of the shared media. A failed copy is reported but does not stop the test.
    QString copy(const char *name, const QString &as) {
        const QString target = dir.filePath(as);
        EXPECT_TRUE(QFile::copy(media(name), target));
        return target;
    }
    // Opens `path` and waits for the graph's answer to its render.
    bool open(const QString &path) {
        bool answered = false;
        // Connected before opening, so an answer given during OpenMedia is not missed. The slot
        // refers to a local variable and has to be disconnected before returning, also after a
        // timeout.
        const QMetaObject::Connection connection = QObject::connect(
            &window->player().graph(), &MediaGraph::rendered, [&answered] { answered = true; });
        window->OpenMedia(path);
        const bool done = waitFor([&answered] { return answered; }, 20000);
        QObject::disconnect(connection);
        return done;
    }
    RefTime graphPosition() {
        // Stays -1 when the graph supplies no position. Asking the graph directly shows where the
        // media really is, not what the window last noted.
        RefTime p = -1;
        window->player().graph().currentPosition(p);
        return p;
    }

    QTemporaryDir dir;
    ErrorBoxRecorder errorBox;
    // Bound to the recorder declared above it, so the two must keep this order.
    QStringList &errors = errorBox.messages;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PlayListPanel> playList;
};

// Sets marker 3 with Ctrl+3, plays on, pauses and opens another file, which saves the place of the
// first as marker 0. Reopening the first file must return there, and the digit alone must jump to
// marker 3.
TEST_F(PlayerIntegrationTest, FileResumesAtMarkerZeroAndDigitRecallsMarker) {
    const QString first = copy("clip-mjpeg.avi", QStringLiteral("first.avi"));
    const QString second = copy("clip-mpeg4.avi", QStringLiteral("second.avi"));
    window->saveMarkersAction->trigger();
    ASSERT_TRUE(open(first));
    window->playPauseAction->trigger();
    ASSERT_TRUE(waitFor([&] { return window->position() >= 2 * Second; }, 15000));
    std::uint16_t key = VK::Key0 + 3;
    window->keyDown(key, ShiftKey::Ctrl);
    const RefTime marker3 = window->position();
    // Playing on for at least a second keeps the two markers well apart, so the tolerance of 0.2 s
    // below cannot mistake one for the other.
    ASSERT_TRUE(waitFor([&] { return window->position() >= marker3 + Second; }, 15000));
    window->playPauseAction->trigger();
    // Refreshes the window's position after the pause, before it is taken as the expected resume
    // point.
    window->player().poll();
    const RefTime marker0 = window->position();
    ASSERT_TRUE(open(second));
    // The marker file appears beside the copied media once another file is opened.
    ASSERT_EQ(QFile(dir.filePath(QStringLiteral("first.VMA"))).size(), 80);
    ASSERT_TRUE(open(first));
    EXPECT_NEAR(graphPosition(), marker0, Second / 5);
    key = VK::Key0 + 3;
    window->keyDown(key, {});
    EXPECT_NEAR(graphPosition(), marker3, Second / 5);
    EXPECT_TRUE(errors.isEmpty());
}

// Play is triggered once; the later files must open and start on their own as each one ends. After
// the third there is no next entry, so playback stops and the panel appears.
TEST_F(PlayerIntegrationTest, PlaylistAdvancesByItselfAndShowsThePanelAfterTheLast) {
    for (const char *name : {"short1.avi", "short2.avi", "short3.avi"})
        playList->AddFile(media(name));
    ASSERT_TRUE(open(media("short1.avi")));
    window->playPauseAction->trigger();
    ASSERT_TRUE(waitFor([&] { return window->currentFile() == media("short2.avi"); }, 20000));
    // Run again once the next file is rendered.
    EXPECT_TRUE(waitFor([&] { return window->graphState() == MediaGraph::Running; }, 20000));
    ASSERT_TRUE(waitFor([&] { return window->currentFile() == media("short3.avi"); }, 20000));
    ASSERT_TRUE(waitFor([&] { return playList->isVisible(); }, 20000));
    EXPECT_EQ(window->graphState(), MediaGraph::Stopped);
}

TEST_F(PlayerIntegrationTest, MuteHoldsForTheNextEntryOfThePlaylist) {
    playList->AddFile(media("short1.avi"));
    playList->AddFile(media("short2.avi"));
    ASSERT_TRUE(open(media("short1.avi")));
    // Lowers the volume first, so the level to restore differs from the starting one and a plain
    // reset would be noticed.
    window->volumeDownAction->trigger();
    window->muteAction->trigger();
    window->playPauseAction->trigger();
    ASSERT_TRUE(waitFor([&] { return window->currentFile() == media("short2.avi"); }, 20000));
    ASSERT_TRUE(waitFor([&] { return window->graphState() == MediaGraph::Running; }, 20000));
    EXPECT_TRUE(window->player().volume().muted());
    int centibels = 0;
    // Asks the graph as well as the player: the mute flag alone would not show that the newly
    // opened file is really silent.
    ASSERT_TRUE(window->player().graph().volume(centibels));
    EXPECT_EQ(centibels, -10000) << "the new file plays at full level while muted";
    window->muteAction->trigger();
    EXPECT_EQ(window->player().volume().level(), 9500)
        << "unmuting restores the level saved when muting";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PlayerIntegrationTest, FileNotInThePlaylistIsFollowedByTheFirstEntry) {
    playList->AddFile(media("short2.avi"));
    playList->AddFile(media("short3.avi"));
    const QString outside = copy("short1.avi", QStringLiteral("outside.avi"));
    window->OpenMedia(outside);
    // Removes the open file's entry with the Delete key, as a user would. The file stays loaded
    // but has no index to count on from, so at its end playback must go to the first entry.
    playList->fileList->setItemIndex(playList->IndexOfFile(outside));
    std::uint16_t del = VK::Delete;
    playList->fileListKeyDown(del, {});
    ASSERT_EQ(playList->IndexOfFile(outside), -1);
    window->playPauseAction->trigger();
    ASSERT_TRUE(waitFor([&] { return window->currentFile() == media("short2.avi"); }, 20000));
}

// Tries a missing path, a folder named like a video and three files from the media folder. Each
// must still become the current file with the graph stopped, and play, step and stop must raise no
// error box.
TEST_F(PlayerIntegrationTest, BadInputIsLoadedQuietlyAndTransportStaysHarmless) {
    QDir(dir.path()).mkdir(QStringLiteral("folder.avi"));
    const QString cases[] = {
        dir.filePath(QStringLiteral("missing.avi")),
        dir.filePath(QStringLiteral("folder.avi")),
        media("empty.avi"),
        media("text.avi"),
        media("random.avi"),
    };
    for (const QString &path : cases) {
        window->OpenMedia(path);
        EXPECT_EQ(window->currentFile(), path);
        EXPECT_EQ(window->graphState(), MediaGraph::Stopped) << path.toStdString();
        window->playPauseAction->trigger();
        window->stepForwardAction->trigger();
        window->stopAction->trigger();
        window->player().poll();
        // Let late bus messages of the failed render arrive.
        waitFor([] { return false; }, 300);
        EXPECT_NE(window->graphState(), MediaGraph::NoGraph);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(PlayerIntegrationTest, PathsWithSpecialCharactersPlay) {
    // In a URI, # would start a fragment and %20 would turn into a space, so the path has to be
    // escaped on its way to the graph. The other names cover non-ASCII letters and a leading dash.
    for (const QString &name : {QStringLiteral("a b #1 %20.avi"), QStringLiteral("übung ñ.avi"),
                                QStringLiteral("-dash.avi")}) {
        const QString path = copy("short1.avi", name);
        window->OpenMedia(path);
        window->playPauseAction->trigger();
        // Getting past half a second shows that the file really plays, not merely that it opened.
        // A failure here names the path and lets the remaining names run.
        EXPECT_TRUE(waitFor([&] { return window->position() > Second / 2; }, 15000))
            << path.toStdString();
        window->stopAction->trigger();
    }
}

} // namespace
