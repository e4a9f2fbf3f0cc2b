#include <QFile>
#include <gtest/gtest.h>

#include "e2e/E2eFixture.h"
#include "e2e/Printers.h"
#include "e2e/StoredFiles.h"

namespace {

using namespace std::chrono_literals;

// The stored playlist as the file holds it: "Count=n" and the "Item<i>=" lines.
QStringList storedList(const QStringList &paths) {
    QStringList lines{QStringLiteral("Count=%1").arg(paths.size())};
    for (int i = 0; i < paths.size(); ++i)
        lines << QStringLiteral("Item%1=%2").arg(i).arg(paths[i]);
    return lines;
}

class PlaylistStorage : public E2eFixture {
protected:
    void SetUp() override {
        ball = h.copyMedia(QStringLiteral("short2.avi"));
        bars = h.copyMedia(QStringLiteral("short1.avi"));
        ASSERT_FALSE(ball.isEmpty() || bars.isEmpty());
    }
    // The playlist panel, which must be showing.
    QString shownPanel() {
        const auto found = h.findPlaylist();
        EXPECT_TRUE(found) << "the playlist panel does not show";
        return found.value_or(QString());
    }
    // The rows of the panel's list that show a name: lime text on the black list.
    int rowsShown(const QString &panel) {
        const QRect list = h.windowGeometry(panel).adjusted(21, 35, 0, 0);
        const QImage shot = h.screenshot();
        int rows = 0;
        for (int row = 0; row < 10; ++row) {
            const QRect text(list.left(), list.top() + row * 13 + 1, 300, 11);
            rows += E2eHarness::countPixels(shot, text, &E2eHarness::lime) > 10 ? 1 : 0;
        }
        return rows;
    }
    QStringList stored() const {
        return iniSection(h.settingsPath(), QStringLiteral("PLAYLIST.lstFiles_Items"));
    }

    QString ball, bars;
};

TEST_F(PlaylistStorage, TheListComesBackAfterARestartWithoutTheFilesThatAreGone) {
    // First run: two files, the panel closed, then the program ended.
    ASSERT_NO_FATAL_FAILURE(startPlayer({ball, bars}));
    QString panel = shownPanel();
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 5s));
    EXPECT_EQ(stored(), storedList({ball, bars})) << "closing the panel writes the list";
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());

    // Second run without files: the panel opens on the stored list, and again at Ctrl+L.
    // Ending the program with it open writes it once more, marked visible.
    ASSERT_NO_FATAL_FAILURE(startPlayer({}));
    panel = shownPanel();
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 5s));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+l")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return h.isViewable(panel); }, 5s))
        << "Ctrl+L does not show the panel";
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return rowsShown(panel) == 2; }, 3s))
        << "the panel shows " << rowsShown(panel) << " rows";
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
    EXPECT_EQ(stored(), storedList({ball, bars}));
    EXPECT_TRUE(iniSection(h.settingsPath(), QStringLiteral("PLAYLIST"))
                    .contains(QStringLiteral("Visible=1")));

    // A stored file deleted between runs is gone at the next showing.
    ASSERT_TRUE(QFile::remove(bars));
    ASSERT_NO_FATAL_FAILURE(startPlayer({}));
    panel = shownPanel();
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return rowsShown(panel) == 1; }, 3s))
        << "the panel shows " << rowsShown(panel) << " rows";
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return stored() == storedList({ball}); }, 5s))
        << stored().join(u' ').toStdString();
}

// "Open with" on a file manager while a playlist is stored: the given files join the
// stored list, after it, and the panel shows them all.
TEST_F(PlaylistStorage, FilesGivenAtStartJoinTheStoredList) {
    const QString demo = h.copyMedia(QStringLiteral("demo.avi"));
    ASSERT_FALSE(demo.isEmpty());
    ASSERT_NO_FATAL_FAILURE(startPlayer({ball}));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+l")));
    QString panel = shownPanel();
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return stored() == storedList({ball}); }, 5s));
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());

    ASSERT_NO_FATAL_FAILURE(startPlayer({bars, ball, demo}));
    panel = shownPanel();
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return rowsShown(panel) == 3; }, 3s))
        << "the panel shows " << rowsShown(panel) << " rows";
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            return stored() == storedList({ball, bars, demo});
        },
        5s))
        << stored().join(u' ').toStdString();
}

} // namespace
