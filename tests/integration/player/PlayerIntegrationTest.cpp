// The main window on the real GStreamer graph with generated media.
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "gst/GstMediaGraph.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/VideoWindow.h"

namespace {

constexpr RefTime Second = 10'000'000;

QString media(const char *name) {
    return QDir(qEnvironmentVariable("QIMS_MEDIA_DIR")).filePath(QLatin1String(name));
}

// Runs the event loop (bus messages, the tick) until `done` holds or `ms` pass.
bool waitFor(const std::function<bool()> &done, int ms) {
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
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setErrorBoxHook([this](const QString &m) { errors << m; });
        auto graph = std::make_unique<GstMediaGraph>();
        GstMediaGraph *gstGraph = graph.get();
        fMain = new MainWindow(std::move(graph), dir.filePath(QStringLiteral("qimsplayer.INI")));
        gstGraph->setVideoOutput(&fMain->videoWindow().frames());
        PlayListForm = new PlayListPanel(*fMain);
        fMain->resize(640, 480);
        fMain->show();
    }
    void TearDown() override {
        delete PlayListForm;
        PlayListForm = nullptr;
        delete fMain;
        setErrorBoxHook({});
    }
    QString copy(const char *name, const QString &as) {
        const QString target = dir.filePath(as);
        EXPECT_TRUE(QFile::copy(media(name), target));
        return target;
    }
    RefTime graphPosition() {
        RefTime p = -1;
        fMain->filterGraph().currentPosition(p);
        return p;
    }

    QTemporaryDir dir;
    QStringList errors;
};

TEST_F(PlayerIntegrationTest, FileResumesAtMarkerZeroAndDigitRecallsMarker) {
    const QString first = copy("clip-mjpeg.avi", QStringLiteral("first.avi"));
    const QString second = copy("clip-mpeg4.avi", QStringLiteral("second.avi"));
    fMain->saveMarkersAction->Execute();
    fMain->OpenMedia(first);
    fMain->playPauseAction->Execute();
    ASSERT_TRUE(waitFor([&] { return fMain->position() >= 2 * Second; }, 15000));
    std::uint16_t key = VK::Key0 + 3;
    fMain->keyDown(key, ShiftKey::Ctrl);
    const RefTime marker3 = fMain->position();
    ASSERT_TRUE(waitFor([&] { return fMain->position() >= marker3 + Second; }, 15000));
    fMain->playPauseAction->Execute();
    fMain->pollPosition();
    const RefTime marker0 = fMain->position();
    fMain->OpenMedia(second);
    ASSERT_EQ(QFile(dir.filePath(QStringLiteral("first.VMA"))).size(), 80);
    fMain->OpenMedia(first);
    EXPECT_NEAR(graphPosition(), marker0, Second / 5);
    key = VK::Key0 + 3;
    fMain->keyDown(key, {});
    EXPECT_NEAR(graphPosition(), marker3, Second / 5);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PlayerIntegrationTest, PlaylistAdvancesByItselfAndShowsThePanelAfterTheLast) {
    for (const char *name : {"short1.avi", "short2.avi", "short3.avi"})
        PlayListForm->AddFile(media(name));
    fMain->OpenMedia(media("short1.avi"));
    fMain->playPauseAction->Execute();
    ASSERT_TRUE(waitFor([&] { return fMain->currentFile() == media("short2.avi"); }, 20000));
    EXPECT_EQ(fMain->graphState(), MediaGraph::Running);
    ASSERT_TRUE(waitFor([&] { return fMain->currentFile() == media("short3.avi"); }, 20000));
    ASSERT_TRUE(waitFor([&] { return PlayListForm->isVisible(); }, 20000));
    EXPECT_EQ(fMain->graphState(), MediaGraph::Stopped);
}

TEST_F(PlayerIntegrationTest, MuteHoldsForTheNextEntryOfThePlaylist) {
    PlayListForm->AddFile(media("short1.avi"));
    PlayListForm->AddFile(media("short2.avi"));
    fMain->OpenMedia(media("short1.avi"));
    fMain->volumeDownAction->Execute();
    fMain->muteAction->Execute();
    fMain->playPauseAction->Execute();
    ASSERT_TRUE(waitFor([&] { return fMain->currentFile() == media("short2.avi"); }, 20000));
    EXPECT_EQ(fMain->graphState(), MediaGraph::Running);
    EXPECT_TRUE(fMain->muted());
    int centibels = 0;
    ASSERT_TRUE(fMain->filterGraph().volume(centibels));
    EXPECT_EQ(centibels, -10000) << "the new file plays at full level while muted";
    fMain->muteAction->Execute();
    EXPECT_EQ(fMain->GetVolume(), 9500) << "unmuting restores the level saved when muting";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PlayerIntegrationTest, FileNotInThePlaylistIsFollowedByTheFirstEntry) {
    PlayListForm->AddFile(media("short2.avi"));
    PlayListForm->AddFile(media("short3.avi"));
    const QString outside = copy("short1.avi", QStringLiteral("outside.avi"));
    fMain->OpenMedia(outside);
    PlayListForm->lstFiles->setItemIndex(PlayListForm->IndexOfFile(outside));
    std::uint16_t del = VK::Delete;
    PlayListForm->lstFilesKeyDown(del, {});
    ASSERT_EQ(PlayListForm->IndexOfFile(outside), -1);
    fMain->playPauseAction->Execute();
    ASSERT_TRUE(waitFor([&] { return fMain->currentFile() == media("short2.avi"); }, 20000));
}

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
        fMain->OpenMedia(path);
        EXPECT_EQ(fMain->currentFile(), path);
        EXPECT_EQ(fMain->graphState(), MediaGraph::Stopped) << path.toStdString();
        fMain->playPauseAction->Execute();
        fMain->stepForwardAction->Execute();
        fMain->stopAction->Execute();
        fMain->pollPosition();
        // Let late bus messages of the failed render arrive.
        waitFor([] { return false; }, 300);
        EXPECT_NE(fMain->graphState(), MediaGraph::NoGraph);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(PlayerIntegrationTest, PathsWithSpecialCharactersPlay) {
    for (const QString &name : {QStringLiteral("a b #1 %20.avi"), QStringLiteral("übung ñ.avi"),
                                QStringLiteral("-dash.avi")}) {
        const QString path = copy("short1.avi", name);
        fMain->OpenMedia(path);
        fMain->playPauseAction->Execute();
        EXPECT_TRUE(waitFor([&] { return fMain->position() > Second / 2; }, 15000))
            << path.toStdString();
        fMain->stopAction->Execute();
    }
}

} // namespace
