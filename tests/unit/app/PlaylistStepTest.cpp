/*
 * Checks how the window and the playlist panel move from one file to the next: at the end of a
 * file, after the last entry, and when files are opened or dropped. The fake graph is advanced
 * past its duration to cause the completion, which is handled inside that call without a poll. The
 * results are read from the graph's recorded calls, the player's current file and the panel's
 * list.
 */
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "TestTimes.h"
#include "WindowFixture.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "playlist/PlayListModel.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

// Adds a playlist panel to the window fixture; the window gets a raw pointer to it and the fixture
// owns it.
class PlaylistStepTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        playList = std::make_unique<PlayListPanel>(*window);
        window->setPanels({.playList = playList.get()});
    }
    // The window forgets the panel before it is destroyed, and the panel goes before the window it
    // refers to.
    void TearDown() override {
        window->setPanels({});
        playList.reset();
        WindowFixture::TearDown();
    }

    std::unique_ptr<PlayListPanel> playList;
};

TEST_F(PlaylistStepTest, CompletionStopsBeforeThePlaylistOpensAndPlaysTheNextEntry) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    const QString b = mediaFile(QStringLiteral("b.avi"));
    playList->AddFile(a);
    playList->AddFile(b);
    graph->setDuration(3 * Second);
    openAndPoll(a);
    window->playPauseAction->trigger();
    // Drops the calls made by opening and starting the first file, so the comparison below covers
    // the completion alone.
    graph->clearCalls();
    // Four seconds on a three-second file runs past the end and so completes it.
    graph->advance(4 * Second);
    // The finished file is rewound and stopped before its graph is cleared; only then is the next
    // file rendered and run.
    EXPECT_EQ(graph->calls(), QStringList({"seek 0", "stop", "clear", "render " + b, "run"}));
    EXPECT_EQ(player().currentFile(), b);
    EXPECT_EQ(graph->state(), MediaGraph::Running);
}

TEST_F(PlaylistStepTest, OpenedFilesJoinThePlaylistOnce) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    window->OpenMedia(a);
    window->OpenMedia(a);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(playList->IndexOfFile(a), 0);
    // The upper-case name finds b.avi, so the lookup ignores case. Index 1 also shows that opening
    // the first file twice added one entry: a second one would have pushed this file to 2.
    EXPECT_EQ(playList->IndexOfFile(dir.filePath(QStringLiteral("B.AVI"))), 1);
}

// The core plays the next entry as a pick in the list does: the entry is selected and the
// panel closes afterwards, storing the list, also when it was not shown.
TEST_F(PlaylistStepTest, TheNextEntryIsSelectedAndTheListClosesAndIsStored) {
    int saves = 0;
    // Only the second step is given; it counts how often the list is stored.
    playList->setStorageSteps({}, [&] { ++saves; });
    const QString a = mediaFile(QStringLiteral("a.avi"));
    const QString b = mediaFile(QStringLiteral("b.avi"));
    const QString c = mediaFile(QStringLiteral("c.avi"));
    for (const QString &file : {a, b, c})
        playList->AddFile(file);
    graph->setDuration(3 * Second);
    openAndPoll(a);
    window->playPauseAction->trigger();
    graph->advance(4 * Second);
    EXPECT_EQ(player().currentFile(), b);
    EXPECT_EQ(playList->fileList->itemIndex(), 1);
    EXPECT_EQ(saves, 1) << "the hidden panel stored its list, as after OK";
    EXPECT_FALSE(playList->isVisible());

    // The second round repeats the step from b to c with the panel showing, so closing and storing
    // are checked for a visible panel as well.
    playList->showPanel();
    ASSERT_TRUE(playList->isVisible());
    graph->advance(4 * Second);
    EXPECT_EQ(player().currentFile(), c);
    EXPECT_EQ(playList->fileList->itemIndex(), 2);
    EXPECT_FALSE(playList->isVisible()) << "the open panel closes";
    EXPECT_EQ(saves, 2);
}

TEST_F(PlaylistStepTest, AfterTheLastEntryFullScreenIsLeftBeforeThePanelShows) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    playList->AddFile(a);
    graph->setDuration(3 * Second);
    openAndPoll(a);
    window->playPauseAction->trigger();
    window->fullScreenAction->trigger();
    ASSERT_TRUE(window->videoWindow().fullScreen());
    // Starts as true so that the check below fails if the handler never runs, not only if the
    // panel was already showing.
    bool visibleWhenLeaving = true;
    // Connected after full screen was entered, so the handler sees only the trigger that leaves
    // it, and records whether the panel was visible at that moment.
    QObject::connect(window->fullScreenAction, &Action::triggered,
                     [&] { visibleWhenLeaving = playList->isVisible(); });
    // The list has one entry, so this completion finds nothing to play next: the graph stays
    // stopped and the panel opens.
    graph->advance(4 * Second);
    EXPECT_FALSE(visibleWhenLeaving);
    EXPECT_FALSE(window->videoWindow().fullScreen());
    EXPECT_TRUE(playList->isVisible());
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
}

TEST_F(PlaylistStepTest, CtrlLShowsThePlaylist) {
    window->playListAction->trigger();
    EXPECT_TRUE(playList->isVisible());
}

} // namespace

namespace {

TEST_F(PlaylistStepTest, FilesDroppedOnTheWindowJoinThePlaylistAndTheFirstFilePlays) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    const QString b = mediaFile(QStringLiteral("b.avi"));
    const QString folder = dir.filePath(QStringLiteral("clips"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // b is listed beforehand, so a later drop can show that it keeps its place.
    playList->AddFile(b);
    // Sends the window a drag enter and a drop carrying the same data, as a file manager would,
    // and returns whether the drop was accepted.
    const auto drop = [&](const QStringList &paths) {
        QByteArray uris;
        for (const QString &path : paths)
            uris += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uris);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
        // Lets queued events run, so that work the drop may have posted is done before the checks.
        QCoreApplication::processEvents();
        return event.isAccepted();
    };

    // A folder and a file that does not exist: the drop is still accepted, but neither leads to a
    // call on the graph.
    EXPECT_TRUE(drop({folder, dir.filePath(QStringLiteral("gone.avi"))}));
    EXPECT_TRUE(graph->calls().isEmpty()) << "nothing usable: nothing opened";

    // The folder is passed over, a is appended behind the listed b, and a plays because it is the
    // first usable file of the drop, not of the list.
    EXPECT_TRUE(drop({folder, a, b}));
    EXPECT_EQ(playList->items().entries(), QStringList({b, a}));
    EXPECT_EQ(player().currentFile(), a);
    EXPECT_EQ(graph->state(), MediaGraph::Running);

    // A listed file dropped again is not added twice, but it is the one that plays.
    EXPECT_TRUE(drop({b}));
    EXPECT_EQ(playList->items().entries(), QStringList({b, a}));
    EXPECT_EQ(player().currentFile(), b);
    EXPECT_EQ(graph->state(), MediaGraph::Running);
}

} // namespace
