/*
 * Tests everyday features through the main window: speed keys, the speed shown on the video, the
 * screenshot key, the recent files menu and the key help panel. Keys go in through the window's
 * key handler or as Qt events, and menu entries are found by text and triggered. Results are read
 * from the player, the fake graph, the painted canvas or the menu itself, so both the wiring and
 * what the user sees are covered.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "TestTimes.h"
#include "WindowFixture.h"
#include "panels/KeyHelpPanel.h"
#include "player/RecentFiles.h"
#include "player/SpeedControl.h"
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
                // Stands in for opening the submenu, so that whatever is connected to the signal
                // has run before the entries are read.
                emit item->menu()->aboutToShow();
                return item->menu()->actions();
            }
    }
    return {};
}

TEST_F(WindowFixture, SpeedKeysStepThroughTheTableAndStopAtItsEnds) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    struct Step {
        std::uint16_t key;
        double speed;
    };
    // From 1 the first key climbs to 4 and stays there when pressed again; the next returns to 1
    // at once, and the last goes down to 0.25 and stays there.
    const Step steps[] = {{VK::Oem6, 1.25}, {VK::Oem6, 1.5},  {VK::Oem6, 2},    {VK::Oem6, 3},
                          {VK::Oem6, 4},    {VK::Oem6, 4},    {VK::OemPlus, 1}, {VK::Oem4, 0.75},
                          {VK::Oem4, 0.5},  {VK::Oem4, 0.25}, {VK::Oem4, 0.25}};
    for (const Step &s : steps) {
        // The handler takes the key by reference and sets it to 0 once it has used it, so it gets
        // a copy that can be checked.
        std::uint16_t key = s.key;
        window->keyDown(key, {});
        EXPECT_EQ(key, 0);
        EXPECT_EQ(player().speed().speed(), s.speed);
        EXPECT_EQ(graph->rate(), s.speed);
    }
    // The menu shows the speed checked, and choosing an entry sets it.
    const QList<QAction *> entries =
        menuEntries(*window, QStringLiteral("Control"), QStringLiteral("Speed"));
    // Entries run from slowest to fastest: index 0 is 0.25, where the steps above ended, and index
    // 6 is 2.
    ASSERT_GE(entries.size(), 9);
    EXPECT_TRUE(entries.at(0)->isChecked());
    entries.at(6)->trigger();
    EXPECT_EQ(graph->rate(), 2);
    EXPECT_TRUE(entries.at(6)->isChecked());
    EXPECT_FALSE(entries.at(0)->isChecked());
}

TEST_F(WindowFixture, SpeedHoldsFromFileToFileAndShowsOnTheDisplayWhenNotNormal) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->osdAction->trigger();
    window->playPauseAction->trigger();
    const int W = window->videoWindow().width();
    const int H = window->videoWindow().height();
    // A strip 80 by 20 pixels at the right edge, starting 50 above the bottom, where the speed is
    // drawn.
    const QRect speedRow(W - 80, H - 50, 80, 20);
    const auto limeIn = [this](const QRect &rect) {
        const QImage &canvas = window->videoWindow().canvas().image();
        int n = 0;
        // QRect's bottom and right are the last row and column inside it, so the loops include
        // them.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += canvas.pixelColor(x, y) == QColor(0, 255, 0);
        return n;
    };
    window->videoWindow().repaintNow();
    playFor(Second);
    // The counterpart of the last check: the strip holds no lime at normal speed, so lime found
    // later comes from the speed text.
    EXPECT_EQ(limeIn(speedRow), 0) << "no speed shown at 1x";
    pressKey(VK::Oem6);
    openAndPoll(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(player().speed().speed(), 1.25);
    EXPECT_EQ(graph->rate(), 1.25) << "the graph keeps the rate across renders";
    window->playPauseAction->trigger();
    playFor(Second);
    EXPECT_GT(limeIn(speedRow), 5);
}

// The screenshot is the core's (tests/unit/player/EverydayControlsTest.cpp); S takes it.
TEST_F(WindowFixture, SIsTakenAsTheScreenshotKeyAndWithoutAFileWritesNothing) {
    QSignalSpy done(&player(), &Player::screenshotDone);
    std::uint16_t key = 'S';
    window->keyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(window->osdDirty()) << "the notice says there is no picture";
    // Lets events still in the queue run first, so that a late signal would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 0) << "nothing loaded: nothing written";
}

// The list's rules are the core's (tests/unit/player/EverydayControlsTest.cpp); here the
// menu that shows it.
TEST_F(WindowFixture, RecentFilesMenuGreysMissingFilesAndOpensAndPlaysAnEntry) {
    QStringList opened;
    // Twelve files go into a list that keeps ten. Reopening f5 moves it to the front without a
    // second entry, so the list reads f5, f11, f10 and so on down to f2, and f0 and f1 have
    // dropped out.
    for (int i = 0; i < 12; ++i) {
        opened << mediaFile(QStringLiteral("f%1.avi").arg(i));
        window->OpenMedia(opened.last());
    }
    window->OpenMedia(opened.at(5)); // again: moves to the front, once
    QStringList expected{opened.at(5), opened.at(11), opened.at(10), opened.at(9), opened.at(8),
                         opened.at(7), opened.at(6),  opened.at(4),  opened.at(3), opened.at(2)};
    EXPECT_EQ(player().recentFiles().files(), expected);

    // A missing file shows greyed and can be removed.
    QFile::remove(opened.at(11));
    QList<QAction *> entries =
        menuEntries(*window, QStringLiteral("File"), QStringLiteral("Recent Files"));
    ASSERT_GE(entries.size(), 10);
    EXPECT_EQ(entries.at(0)->text(), opened.at(5));
    EXPECT_TRUE(entries.at(0)->isEnabled());
    // The second entry is f11, whose file was just deleted.
    EXPECT_FALSE(entries.at(1)->isEnabled());
    for (QAction *entry : entries)
        if (entry->text() == QStringLiteral("Remove Missing Files"))
            entry->trigger();
    expected.removeAll(opened.at(11));
    EXPECT_EQ(player().recentFiles().files(), expected);

    // Choosing an entry opens and plays it.
    entries = menuEntries(*window, QStringLiteral("File"), QStringLiteral("Recent Files"));
    // With f11 gone the list begins f5, f10, f9, so this opens f9. The entries were fetched again
    // because the list had changed.
    entries.at(2)->trigger();
    EXPECT_EQ(player().currentFile(), expected.at(2));
    EXPECT_EQ(graph->state(), MediaGraph::Running);
}

TEST_F(WindowFixture, F1ShowsThePanelListingTheKeys) {
    pressKey(VK::F1);
    KeyHelpPanel *panel = window->keyHelpPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // Split into lines, so that "S" has to be a line of its own and not just a letter within
    // "Space".
    for (const char *key : {"Space, Ctrl+P", "[  ]", "F1", "S"})
        EXPECT_TRUE(panel->keyColumn->text().split(QLatin1Char('\n')).contains(QLatin1String(key)))
            << key;
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
