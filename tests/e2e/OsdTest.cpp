#include <gtest/gtest.h>

#include "e2e/E2eFixture.h"
#include "e2e/Printers.h"

namespace {

using namespace std::chrono_literals;

int limePixels(const QImage &image, const QRect &rect) {
    return E2eHarness::countPixels(image, rect, &E2eHarness::lime);
}

int statusColourPixels(const QImage &image, const QRect &rect) {
    return E2eHarness::countPixels(
        image, rect, [](QRgb p) { return E2eHarness::near(p, E2eHarness::StatusColour, 40); });
}

int nonBlackPixels(const QImage &image, const QRect &rect) {
    return E2eHarness::countPixels(image, rect, [](QRgb p) { return E2eHarness::nonBlack(p); });
}

// "Position 0:00:01" and "Total 0:00:05" in 12 pt leave far more glyph pixels than this.
constexpr int StatusTextPixels = 40;
// "Position" and "Total" alone.
constexpr int LabelPixels = 25;

class Osd : public E2eFixture {
protected:
    // Starts the clip (its picture scrolls sideways) and plays it until the picture shows.
    void startPlaying() {
        const QString path = h.copyMedia(QStringLiteral("clip-mpeg4.avi"));
        ASSERT_FALSE(path.isEmpty());
        ASSERT_NO_FATAL_FAILURE(startPlayer({path}));
        ASSERT_NO_FATAL_FAILURE(playUntilThePictureShows());
    }
    bool statusShows(int atLeast) {
        return E2eHarness::waitUntil(
            [&] { return limePixels(h.screenshot(), E2eHarness::statusRows(video)) >= atLeast; },
            3s);
    }
    bool statusGone() {
        return E2eHarness::waitUntil(
            [&] { return limePixels(h.screenshot(), E2eHarness::statusRows(video)) == 0; }, 3s);
    }
};

TEST_F(Osd, StatusBlockShowsWhileTheDisplayIsSwitchedOn) {
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    // Off (a first run): the status drawn once by Ctrl+P is wiped at the next tick.
    EXPECT_TRUE(statusGone()) << "the status block stays with the display off";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+d")));
    EXPECT_TRUE(statusShows(StatusTextPixels)) << "Ctrl+D shows no status block";
    // Every tick redraws it over the moving picture.
    EXPECT_TRUE(E2eHarness::holdsFor(
        [&] {
            return limePixels(h.screenshot(), E2eHarness::statusRows(video)) >= StatusTextPixels;
        },
        1500ms, 250ms))
        << "the status block does not stay";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+d")));
    EXPECT_TRUE(statusGone()) << "Ctrl+D again leaves the status block";
}

TEST_F(Osd, FullScreenCarriesVideoAndStatusOverTheWholeScreenAndBack) {
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+d")));
    ASSERT_TRUE(statusShows(StatusTextPixels));

    // Where full screen puts the status texts and the state caption ("Play" 80 pixels
    // left of the right edge, 30 above the bottom); the main window must not cover them,
    // or going back could not be told apart.
    // "Position" and "Total" at the screen's left edge, left of the 4:3 picture, which
    // leaves 106-pixel bars on the 16:10 screen.
    const QRect screenStatus(10, 30, 90, 42);
    const QRect caption(E2eHarness::ScreenWidth - 80, E2eHarness::ScreenHeight - 30, 80, 30);
    // A 4:3 picture on the 16:10 screen leaves 106-pixel bars; this strip lies inside the
    // picture, left of where the main window stands.
    const QRect screenPicture(120, 300, 60, 200);
    ASSERT_FALSE(main.intersects(screenStatus) || main.intersects(caption) ||
                 main.intersects(screenPicture))
        << "the main window covers the places checked in full screen";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("alt+Return")));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            const QImage shot = h.screenshot();
            return limePixels(shot, screenStatus) >= LabelPixels &&
                   statusColourPixels(shot, caption) >= 15 &&
                   nonBlackPixels(shot, screenPicture) >
                       screenPicture.width() * screenPicture.height() * 8 / 10;
        },
        5s))
        << "full screen shows no picture, status or state caption over the whole screen";

    // The keys still reach the player from whichever window is full screen.
    const QString fullScreen = h.fullScreenWindow();
    ASSERT_NO_FATAL_FAILURE(press(fullScreen, QStringLiteral("alt+Return")));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            const QImage shot = h.screenshot();
            return limePixels(shot, screenStatus) == 0 && statusColourPixels(shot, caption) == 0 &&
                   nonBlackPixels(shot, screenPicture) == 0 &&
                   limePixels(shot, E2eHarness::statusRows(video)) >= StatusTextPixels;
        },
        5s))
        << "Alt+Return again does not bring the video back into the main window";
    EXPECT_EQ(h.windowGeometry(h.mainWindow()), main);
}

TEST_F(Osd, DoubleClickOnTheVideoEntersAndLeavesFullScreen) {
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    const QRect screenPicture(120, 300, 60, 200);
    ASSERT_FALSE(main.intersects(screenPicture));
    const int area = screenPicture.width() * screenPicture.height();

    ASSERT_TRUE(h.doubleClick(video.center()));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] { return nonBlackPixels(h.screenshot(), screenPicture) > area * 8 / 10; }, 5s))
        << "a double click on the video does not fill the screen";

    ASSERT_TRUE(h.doubleClick(QPoint(E2eHarness::ScreenWidth / 2, E2eHarness::ScreenHeight / 2)));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] { return nonBlackPixels(h.screenshot(), screenPicture) == 0; }, 5s))
        << "a double click on the full-screen video does not bring it back";
    EXPECT_EQ(h.windowGeometry(h.mainWindow()), main);
}

} // namespace
