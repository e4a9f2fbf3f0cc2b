#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "panels/KeyHelpPanel.h"
#include "player/RecentFiles.h"
#include "player/ScreenshotFile.h"
#include "settings/ProfileFile.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

// The entries of the menu bar's `menu`, or of its submenu `sub`.
QList<QAction *> menuEntries(MainWindow &w, const QString &menu, const QString &sub = {}) {
    for (QAction *top : w.menuBar()->actions()) {
        if (top->text() != menu)
            continue;
        if (sub.isEmpty())
            return top->menu()->actions();
        for (QAction *item : top->menu()->actions())
            if (item->text() == sub && item->menu()) {
                emit item->menu()->aboutToShow();
                return item->menu()->actions();
            }
    }
    return {};
}

TEST_F(PlayerFixture, SpeedKeysStepThroughTheTableAndStopAtItsEnds) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    struct Step {
        std::uint16_t key;
        double speed;
    };
    const Step steps[] = {{VK::Oem6, 1.25}, {VK::Oem6, 1.5},  {VK::Oem6, 2},    {VK::Oem6, 3},
                          {VK::Oem6, 4},    {VK::Oem6, 4},    {VK::OemPlus, 1}, {VK::Oem4, 0.75},
                          {VK::Oem4, 0.5},  {VK::Oem4, 0.25}, {VK::Oem4, 0.25}};
    for (const Step &s : steps) {
        std::uint16_t key = s.key;
        window->keyDown(key, {});
        EXPECT_EQ(key, 0);
        EXPECT_EQ(window->speed(), s.speed);
        EXPECT_EQ(graph->rate(), s.speed);
    }
    // The menu shows the speed checked, and choosing an entry sets it.
    const QList<QAction *> entries =
        menuEntries(*window, QStringLiteral("Control"), QStringLiteral("Speed"));
    ASSERT_GE(entries.size(), 9);
    EXPECT_TRUE(entries.at(0)->isChecked());
    entries.at(6)->trigger();
    EXPECT_EQ(graph->rate(), 2);
    EXPECT_TRUE(entries.at(6)->isChecked());
    EXPECT_FALSE(entries.at(0)->isChecked());
}

TEST_F(PlayerFixture, SpeedHoldsFromFileToFileAndShowsOnTheDisplayWhenNotNormal) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->osdAction->trigger();
    window->playPauseAction->trigger();
    const int W = window->videoWindow().width();
    const int H = window->videoWindow().height();
    const QRect speedRow(W - 80, H - 50, 80, 20);
    const auto limeIn = [this](const QRect &rect) {
        const QImage &canvas = window->videoWindow().canvas().image();
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += canvas.pixelColor(x, y) == QColor(0, 255, 0);
        return n;
    };
    window->videoWindow().repaintNow();
    playFor(Second);
    EXPECT_EQ(limeIn(speedRow), 0) << "no speed shown at 1x";
    pressKey(VK::Oem6);
    openAndPoll(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(window->speed(), 1.25);
    EXPECT_EQ(graph->rate(), 1.25) << "the graph keeps the rate across renders";
    window->playPauseAction->trigger();
    playFor(Second);
    EXPECT_GT(limeIn(speedRow), 5);
}

// . and , step one frame while paused; the first press while playing pauses.
TEST_F(PlayerFixture, FrameStepKeysPauseFirstThenStep) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    playFor(Second);
    graph->clearCalls();
    pressKey(VK::OemPeriod);
    EXPECT_EQ(graph->calls(), QStringList{QStringLiteral("pause")});
    graph->clearCalls();
    pressKey(VK::OemPeriod);
    pressKey(VK::OemComma);
    EXPECT_EQ(graph->calls(), (QStringList{QStringLiteral("step +1"), QStringLiteral("step -1")}));
    window->stopAction->trigger();
    graph->clearCalls();
    pressKey(VK::OemPeriod);
    EXPECT_TRUE(graph->calls().isEmpty()) << "stopped: no step";
}

TEST_F(PlayerFixture, ScreenshotWritesThePictureUnderTheMediaNameAndTimeWithoutReplacing) {
    const QString pictures = dir.filePath(QStringLiteral("pictures"));
    QSignalSpy done(window.get(), &MainWindow::screenshotDone);
    std::uint16_t key = 'S';
    window->keyDown(key, {});
    EXPECT_EQ(key, 0);
    window->takeScreenshot(pictures);
    EXPECT_EQ(done.count(), 0) << "nothing loaded: nothing written";

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    graph->setPicture(picture);
    graph->setDuration(7200 * Second);
    openAndPoll(mediaFile(QStringLiteral("holiday.avi")));
    window->playPauseAction->trigger();
    playFor(3723 * Second + 4560000);
    window->playPauseAction->trigger();
    for (int shot = 0; shot < 2; ++shot) {
        window->takeScreenshot(pictures);
        ASSERT_TRUE(done.wait(5000));
    }
    QStringList written;
    for (const QList<QVariant> &signal : done)
        written << signal.at(0).toString();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(QFileInfo(written.at(0)).fileName(), QStringLiteral("holiday-01-02-03.456.png"));
    EXPECT_EQ(QFileInfo(written.at(1)).fileName(), QStringLiteral("holiday-01-02-03.456 (2).png"));
    const QImage read(written.at(1));
    EXPECT_EQ(read.size(), picture.size());
    EXPECT_EQ(read.pixelColor(10, 10), QColor(200, 30, 40));
}

TEST(ScreenshotFile, NamesCarryTheMediaNameAndTheTimeToTheMillisecond) {
    const std::pair<RefTime, const char *> cases[] = {
        {0, "clip.part-00-00-00.000.png"},
        {(10 * 3600 + 59 * 60 + 7) * Second + 9990000, "clip.part-10-59-07.999.png"},
        {-5, "clip.part-00-00-00.000.png"}};
    for (const auto &[position, name] : cases)
        EXPECT_EQ(screenshotFileName(QStringLiteral("/m/clip.part.mkv"), position),
                  QLatin1String(name));
}

TEST(ScreenshotFile, AnUnwritableFolderGivesNoPathAndNoFile) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_TRUE(
        writeScreenshot(picture, dir.filePath(QStringLiteral("file/sub")), QStringLiteral("a.png"))
            .isEmpty());
    EXPECT_TRUE(writeScreenshot(QImage(), dir.path(), QStringLiteral("a.png")).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.png"))));
}

TEST_F(PlayerFixture, RecentFilesKeepTheLastTenMostRecentFirstInASectionOfTheirOwn) {
    QStringList opened;
    for (int i = 0; i < 12; ++i) {
        opened << mediaFile(QStringLiteral("f%1.avi").arg(i));
        window->OpenMedia(opened.last());
    }
    window->OpenMedia(opened.at(5)); // again: moves to the front, once
    QStringList expected{opened.at(5), opened.at(11), opened.at(10), opened.at(9), opened.at(8),
                         opened.at(7), opened.at(6),  opened.at(4),  opened.at(3), opened.at(2)};
    EXPECT_EQ(window->recentFiles().files(), expected);
    const QString settings = dir.filePath(QStringLiteral("test.INI"));
    const ProfileFile file(settings);
    EXPECT_EQ(file.readString(QStringLiteral("RecentFiles"), QStringLiteral("Count"), {}),
              QStringLiteral("10"));
    EXPECT_EQ(file.readString(QStringLiteral("RecentFiles"), QStringLiteral("Item0"), {}),
              opened.at(5));
    EXPECT_EQ(RecentFiles(settings).files(), expected) << "read back at the next start";

    // A failed render is not remembered; a missing file shows greyed and can be removed.
    graph->failRenderOf(opened.at(0));
    window->OpenMedia(opened.at(0));
    EXPECT_EQ(window->recentFiles().files().constFirst(), opened.at(5));
    QFile::remove(opened.at(11));
    QList<QAction *> entries =
        menuEntries(*window, QStringLiteral("File"), QStringLiteral("Recent Files"));
    ASSERT_GE(entries.size(), 10);
    EXPECT_TRUE(entries.at(0)->isEnabled());
    EXPECT_FALSE(entries.at(1)->isEnabled());
    for (QAction *entry : entries)
        if (entry->text() == QStringLiteral("Remove Missing Files"))
            entry->trigger();
    expected.removeAll(opened.at(11));
    EXPECT_EQ(window->recentFiles().files(), expected);

    // Choosing an entry opens and plays it.
    entries = menuEntries(*window, QStringLiteral("File"), QStringLiteral("Recent Files"));
    entries.at(2)->trigger();
    EXPECT_EQ(window->currentFile(), expected.at(2));
    EXPECT_EQ(graph->state(), MediaGraph::Running);
}

TEST_F(PlayerFixture, F1ShowsThePanelListingTheKeys) {
    pressKey(VK::F1);
    KeyHelpPanel *panel = window->keyHelpPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    for (const char *key : {"Space, Ctrl+P", "[  ]", "F1", "S"})
        EXPECT_TRUE(panel->keyColumn->text().split(QLatin1Char('\n')).contains(QLatin1String(key)))
            << key;
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
