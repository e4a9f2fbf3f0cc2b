#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "e2e/DragSource.h"
#include "e2e/E2eFixture.h"
#include "e2e/Printers.h"
#include "e2e/StoredFiles.h"

namespace {

using namespace std::chrono_literals;

// The background of short2.avi: a ball moves over this blue.
constexpr QRgb BallBackground = 0xff2050a0;

// The entries of the stored playlist, in order.
QStringList storedEntries(const QString &path) {
    QStringList entries;
    for (const QString &line : iniSection(path, QStringLiteral("PLAYLIST.lstFiles_Items")))
        if (line.startsWith(QStringLiteral("Item")))
            entries << line.section(QLatin1Char('='), 1);
    return entries;
}

// Files dragged from another program, a real XDND drag on the test's display.
class Drop : public E2eFixture {
protected:
    void SetUp() override {
        ball = h.copyMedia(QStringLiteral("short2.avi"));
        bars = h.copyMedia(QStringLiteral("short1.avi"));
        ASSERT_FALSE(ball.isEmpty() || bars.isEmpty());
        // A name with a space, '#', '%' and letters beyond ASCII, which travels URL-encoded.
        const QString third = h.copyMedia(QStringLiteral("short3.avi"));
        odd = h.folder() + QStringLiteral("/My clip #1 100% Käse.avi");
        ASSERT_TRUE(QFile::rename(third, odd));
        folder = h.folder() + QStringLiteral("/clips");
        ASSERT_TRUE(QDir().mkdir(folder));
        missing = h.folder() + QStringLiteral("/missing.avi");
    }
    // Drags `items` from a fresh drag source that offers `actions` and drops them at `to`.
    std::optional<int> drag(const QStringList &items, QPoint to,
                            const QString &actions = QStringLiteral("copy")) {
        DragSource source(h.displayName());
        if (!source.start(items, actions)) {
            ADD_FAILURE() << source.error().toStdString();
            return std::nullopt;
        }
        const std::optional<int> result = source.dropAt(to);
        if (!result)
            ADD_FAILURE() << source.error().toStdString();
        return result;
    }
    // Whether the middle of the video shows the ball clip (`theBall`) or, else, another
    // picture; polled until it does.
    bool shows(bool theBall) {
        const QRect middle(main.center() - QPoint(50, 30), QSize(100, 60));
        return E2eHarness::waitUntil(
            [&] {
                const QImage shot = h.screenshot();
                const int blue = E2eHarness::countPixels(
                    shot, middle, [](QRgb p) { return E2eHarness::near(p, BallBackground, 40); });
                const int coloured = E2eHarness::countPixels(
                    shot, middle, [](QRgb p) { return E2eHarness::nonBlack(p); });
                return theBall ? blue > 3000 : blue < 100 && coloured > 3000;
            },
            5s);
    }
    void closePanel(const QString &panel) {
        ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
        ASSERT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 5s));
    }

    QString ball, bars, odd, folder, missing;
};

TEST_F(Drop, FilesDroppedOnThePlaylistAreAppendedInOrder) {
    ASSERT_NO_FATAL_FAILURE(startPlayer({ball, bars}));
    const auto panel = h.findPlaylist();
    ASSERT_TRUE(panel) << "two files on the command line show no playlist panel";
    const QPoint list = h.windowGeometry(*panel).topLeft() + QPoint(200, 150);

    // A drag that only offers to move the files is refused.
    EXPECT_EQ(drag({odd}, list, QStringLiteral("move")), std::optional<int>(0));

    // The same file in other letter case counts as listed; folders, missing files and
    // other hosts' URLs are skipped.
    const QString ballOtherCase = h.folder() + QStringLiteral("/SHORT2.AVI");
    ASSERT_TRUE(QFile::copy(ball, ballOtherCase));
    const QString clip = h.copyMedia(QStringLiteral("clip.mpg"));
    EXPECT_EQ(drag({folder, odd, ballOtherCase, missing, QStringLiteral("http://example.com/a.avi"),
                    clip},
                   list),
              std::optional<int>(1));
    ASSERT_NO_FATAL_FAILURE(closePanel(*panel));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            return storedEntries(h.settingsPath()) == QStringList({ball, bars, odd, clip});
        },
        5s))
        << storedEntries(h.settingsPath()).join(u' ').toStdString();
    EXPECT_TRUE(h.playerRunning());
}

TEST_F(Drop, FilesDroppedOnTheMainWindowJoinThePlaylistAndTheFirstPlays) {
    // One file: it is opened, not played, and the panel stays hidden.
    ASSERT_NO_FATAL_FAILURE(startPlayer({bars}));

    EXPECT_EQ(drag({folder, missing, QStringLiteral("http://example.com/a.avi"), ball, odd},
                   main.center()),
              std::optional<int>(1));
    EXPECT_TRUE(shows(true)) << "the first dropped file does not play";

    // Dropped onto the tool bar, a file already listed is opened and played.
    EXPECT_EQ(drag({bars}, main.topLeft() + QPoint(main.width() - 40, 40)), std::optional<int>(1));
    EXPECT_TRUE(shows(false)) << "a file dropped on the tool bar does not play";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+l")));
    const auto panel = h.findPlaylist();
    ASSERT_TRUE(panel) << "Ctrl+L shows no playlist panel";
    ASSERT_NO_FATAL_FAILURE(closePanel(*panel));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            return storedEntries(h.settingsPath()) == QStringList({bars, ball, odd});
        },
        5s))
        << storedEntries(h.settingsPath()).join(u' ').toStdString();
}

} // namespace
