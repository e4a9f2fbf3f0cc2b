#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "panels/PlayListPanel.h"
#include "playlist/PlayListModel.h"
#include "widgets/Action.h"

namespace {

class PlaylistStepTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        playList = std::make_unique<PlayListPanel>(*window);
        window->setPanels({.playList = playList.get()});
    }
    void TearDown() override {
        window->setPanels({});
        playList.reset();
        PlayerFixture::TearDown();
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
    graph->clearCalls();
    graph->advance(4 * Second);
    EXPECT_EQ(graph->calls(), QStringList({"seek 0", "stop", "clear", "render " + b, "run"}));
    EXPECT_EQ(window->currentFile(), b);
    EXPECT_EQ(graph->state(), MediaGraph::Running);
}

TEST_F(PlaylistStepTest, OpenedFilesJoinThePlaylistOnce) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    window->OpenMedia(a);
    window->OpenMedia(a);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(playList->IndexOfFile(a), 0);
    EXPECT_EQ(playList->IndexOfFile(dir.filePath(QStringLiteral("B.AVI"))), 1);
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
    playList->AddFile(b);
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
        QCoreApplication::processEvents();
        return event.isAccepted();
    };

    EXPECT_TRUE(drop({folder, dir.filePath(QStringLiteral("gone.avi"))}));
    EXPECT_TRUE(graph->calls().isEmpty()) << "nothing usable: nothing opened";

    EXPECT_TRUE(drop({folder, a, b}));
    EXPECT_EQ(playList->items().entries(), QStringList({b, a}));
    EXPECT_EQ(window->currentFile(), a);
    EXPECT_EQ(graph->state(), MediaGraph::Running);

    // A listed file dropped again is not added twice, but it is the one that plays.
    EXPECT_TRUE(drop({b}));
    EXPECT_EQ(playList->items().entries(), QStringList({b, a}));
    EXPECT_EQ(window->currentFile(), b);
    EXPECT_EQ(graph->state(), MediaGraph::Running);
}

} // namespace
