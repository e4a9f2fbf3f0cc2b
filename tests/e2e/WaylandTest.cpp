/*
 * Checks the player end to end on a Wayland compositor: its app id, its panels over a playing
 * clip, and the joining of files given at start to a stored playlist. The fixture brings up the
 * compositor before each test body; the test then prepares its files, calls start() and sends
 * keys. Results are read from outside the player, by polling screenshots, the compositor's window
 * list or the settings file until they match or time runs out. play() leaves the picture's
 * rectangle in `video`, which the panel checks measure against, so it has to run before them.
 */
#include <algorithm>

#include <QFile>
#include <gtest/gtest.h>

#include "e2e/E2eHarness.h"
#include "e2e/Printers.h"
#include "e2e/StoredFiles.h"
#include "e2e/WaylandSession.h"

namespace {

using namespace std::chrono_literals;

// Picture pixels in colour: one channel well apart from another.
bool coloured(QRgb p) {
    // Grey has equal channels and a spread of 0, so black bars and grey surfaces do not count. For
    // example (200, 180, 170) spreads 30 and fails, while (200, 200, 0) spreads 200 and passes.
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return std::max({r, g, b}) - std::min({r, g, b}) > 40;
}

// GoogleTest builds a new fixture for each test, so no window or setting carries over. The helpers
// use ASSERT, which returns only from the helper itself; callers wrap them in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
class Wayland : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.startCompositor()) << session.error().toStdString();
    }
    void start(const QStringList &arguments) {
        ASSERT_TRUE(session.startPlayer(arguments)) << session.error().toStdString();
    }
    void keys(const QStringList &wtypeArguments) {
        ASSERT_TRUE(session.keys(wtypeArguments)) << session.error().toStdString();
    }
    // Ctrl+P, then waits until the middle of the main window shows the colour bars;
    // reads the video window into `video` (the whole screen in full screen).
    void play() {
        ASSERT_NO_FATAL_FAILURE(keys({"-M", "ctrl", "p", "-m", "ctrl"}));
        const QRect main = session.mainWindow();
        // The sample is 100 x 60 around the centre, 6000 pixels, so the wait below asks for more
        // than half of them in colour.
        const QRect middle(main.center() - QPoint(50, 30), QSize(100, 60));
        ASSERT_TRUE(E2eHarness::waitUntil(
            [&] { return E2eHarness::countPixels(session.screenshot(), middle, &coloured) > 3000; },
            8s))
            << "no picture after Ctrl+P";
        if (session.fullScreen()) {
            video = main; // the video window fills the screen
            return;
        }
        video = E2eHarness::videoArea(session.screenshot(), main);
        ASSERT_GT(video.height(), 100) << "no letter-box bar at the main window's left edge";
    }
    std::optional<QRect> panelOfSize(QSize size, std::chrono::milliseconds timeout = 5s) {
        std::optional<QRect> found;
        // The wait's own result is not needed: each try overwrites `found`, so it holds the match
        // or, after a timeout, nothing.
        E2eHarness::waitUntil(
            [&] {
                return (found = E2eHarness::locatePanel(session.screenshot(), size)).has_value();
            },
            timeout, 200ms);
        return found;
    }
    // Whether the picture seen through the panel's key-coloured parts moves.
    bool videoMovesBehind(const QRect &panel) {
        // Leaves out a 6 pixel rim, so a change at the panel's border is not taken for a moving
        // picture; a panel of 166 x 226 is compared on 154 x 214.
        const QRect inside = panel.adjusted(6, 6, -6, -6);
        return E2eHarness::waitUntil(
            [&] {
                // Two shots 150 ms apart have to differ in more than 30 pixels. A still pair is
                // retried with a new first shot until the 4 s are over.
                const QImage first = session.screenshot();
                E2eHarness::letTimePass(150ms);
                return E2eHarness::differingPixels(first, session.screenshot(), inside) > 30;
            },
            4s, 0ms);
    }

    // Declared before `session`, which keeps a reference to it: members are destroyed in reverse
    // order, so the session ends while the harness still exists.
    E2eHarness files;
    WaylandSession session{files};
    QRect video;
};

// `size` is what the panel is recognised by in a screenshot, so it has to match the drawn panel.
// `rightEdge` picks the check: flush with the video's right edge instead of centred across it.
struct PanelCase {
    const char *name;
    QStringList openKeys;
    QSize size;
    bool rightEdge;
};

TEST_F(Wayland, TheMainWindowCarriesTheDesktopFilesAppId) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    EXPECT_FALSE(session.windows().isEmpty())
        << "no window with the app id " << WaylandSession::AppId.toStdString();
    EXPECT_TRUE(QFile::exists(QStringLiteral(QIMS_SOURCE_DIR "/data/") + WaylandSession::AppId +
                              QStringLiteral(".desktop")));
}

// Each panel opens over the picture where it belongs, stays above it when the main
// window gets the focus, shows the moving picture through its key-coloured parts and
// closes at Esc; in the main window and in full screen.
TEST_F(Wayland, PanelsOpenOverTheMovingPictureInTheWindowAndInFullScreen) {
    const QString demo = files.copyMedia(QStringLiteral("demo.avi"));
    ASSERT_FALSE(demo.isEmpty());
    ASSERT_NO_FATAL_FAILURE(start({demo}));
    ASSERT_NO_FATAL_FAILURE(play());

    const PanelCase panels[] = {
        {"colour control", {"-k", "F10"}, {166, 226}, false},
        {"goto position", {"-M", "ctrl", "g", "-m", "ctrl"}, {164, 112}, false},
        {"marker list", {"-M", "ctrl", "m", "-m", "ctrl"}, {318, 292}, false},
        {"playlist", {"-M", "ctrl", "l", "-m", "ctrl"}, E2eHarness::PlaylistSize, true},
    };
    // The order matters: the second round switches the same running player to full screen, and
    // nothing switches it back.
    for (const bool full : {false, true}) {
        if (full) {
            ASSERT_NO_FATAL_FAILURE(keys({"-M", "alt", "-k", "KP_Enter", "-m", "alt"}));
            ASSERT_TRUE(E2eHarness::waitUntil([&] { return session.fullScreen(); }, 5s))
                << "no full screen";
            // Waits for the rectangle apart from the state, because play() takes the main window's
            // rectangle as the video area in full screen.
            ASSERT_TRUE(E2eHarness::waitUntil(
                [&] { return session.mainWindow() == QRect(0, 0, 1280, 800); }, 5s));
            video = QRect(0, 0, 1280, 800);
        }
        for (const PanelCase &panel : panels) {
            SCOPED_TRACE(std::string(panel.name) + (full ? " in full screen" : ""));
            // The clip lasts 20 s: each panel sees it from its start (Ctrl+S rewinds).
            ASSERT_NO_FATAL_FAILURE(keys({"-M", "ctrl", "s", "-m", "ctrl"}));
            ASSERT_NO_FATAL_FAILURE(play());
            ASSERT_NO_FATAL_FAILURE(keys(panel.openKeys));
            const std::optional<QRect> rect = panelOfSize(panel.size);
            ASSERT_TRUE(rect) << "the panel does not show";
            // QRect::center() rounds to whole pixels, hence the tolerance of 1 for centring; the
            // right edges have to be equal.
            if (panel.rightEdge)
                EXPECT_EQ(rect->right(), video.right()) << "not flush with the video's right edge";
            else
                EXPECT_NEAR(rect->center().x(), video.center().x(), 1) << "not centred";
            EXPECT_NEAR(rect->center().y(), video.center().y(), 1) << "not centred";
            EXPECT_TRUE(videoMovesBehind(*rect)) << "the picture does not move behind";
            if (panel.rightEdge && !full) {
                // Holds for a whole second, since a single look could come before the compositor
                // restacks the windows.
                ASSERT_TRUE(session.focusMainWindow());
                EXPECT_TRUE(E2eHarness::holdsFor(
                    [&] {
                        return E2eHarness::locatePanel(session.screenshot(), panel.size)
                            .has_value();
                    },
                    1s))
                    << "the playlist goes behind the focused main window";
            }
            // For the playlist in the window round the main window has just been given the focus,
            // so Esc has to close the panel from there too.
            ASSERT_NO_FATAL_FAILURE(keys({"-k", "Escape"}));
            EXPECT_TRUE(E2eHarness::waitUntil(
                [&] { return !E2eHarness::locatePanel(session.screenshot(), panel.size); }, 3s))
                << "Esc does not close it";
        }
    }
    EXPECT_TRUE(session.fullScreen()) << "Esc on a panel left full screen too";
}

// "Open with" while a playlist is stored: the given files join the stored list.
TEST_F(Wayland, FilesGivenAtStartJoinTheStoredPlaylist) {
    const QString ball = files.copyMedia(QStringLiteral("short2.avi"));
    const QString bars = files.copyMedia(QStringLiteral("short1.avi"));
    const QString demo = files.copyMedia(QStringLiteral("demo.avi"));
    ASSERT_FALSE(ball.isEmpty() || bars.isEmpty() || demo.isEmpty());
    // Written and closed before the player starts, so the whole list is on disk when it reads its
    // settings.
    QFile settings(files.settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(
        QStringLiteral("[PLAYLIST.lstFiles_Items]\r\nCount=1\r\nItem0=%1\r\n").arg(ball).toUtf8());
    settings.close();

    ASSERT_NO_FATAL_FAILURE(start({bars, demo}));
    ASSERT_TRUE(panelOfSize(E2eHarness::PlaylistSize, 10s)) << "two files show no playlist";
    ASSERT_NO_FATAL_FAILURE(keys({"-k", "Escape"}));
    // The stored file keeps index 0 and the given ones follow in argument order, so 1 + 2 files
    // make Count=3.
    const QStringList expected{QStringLiteral("Count=3"), QStringLiteral("Item0=") + ball,
                               QStringLiteral("Item1=") + bars, QStringLiteral("Item2=") + demo};
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            return iniSection(files.settingsPath(), QStringLiteral("PLAYLIST.lstFiles_Items")) ==
                   expected;
        },
        5s))
        << iniSection(files.settingsPath(), QStringLiteral("PLAYLIST.lstFiles_Items"))
               .join(u' ')
               .toStdString();
}

} // namespace
