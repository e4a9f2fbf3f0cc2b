#include <gtest/gtest.h>

#include "e2e/E2eFixture.h"
#include "e2e/Printers.h"

namespace {

using namespace std::chrono_literals;

// The middle of the main window lies inside the video picture for every clip here
// (letter box centres it).
QRect videoMiddle(const QRect &mainWindow) {
    return QRect(mainWindow.center() - QPoint(100, 50), QSize(200, 100));
}

int nonBlackPixels(const QImage &image, const QRect &rect) {
    return E2eHarness::countPixels(image, rect, [](QRgb p) { return E2eHarness::nonBlack(p); });
}

// Whether the picture inside `rect` changes within a short while (the clips scroll).
bool pictureMoves(E2eHarness &h, const QRect &rect) {
    return h.pictureChanges(rect, 200ms, 500);
}

// Whether the picture inside `rect` shows and stands still.
bool pictureStandsStill(E2eHarness &h, const QRect &rect) {
    const QImage first = h.screenshot();
    E2eHarness::letTimePass(700ms);
    const QImage second = h.screenshot();
    return nonBlackPixels(second, rect) > 1000 &&
           E2eHarness::differingPixels(first, second, rect) == 0;
}

class Playback : public E2eFixture {
protected:
    void startWith(const QString &clip) {
        const QString path = h.copyMedia(clip);
        ASSERT_FALSE(path.isEmpty()) << "no media " << clip.toStdString();
        ASSERT_NO_FATAL_FAILURE(startPlayer({path}));
        middle = videoMiddle(main);
    }

    QRect middle;
};

TEST_F(Playback, PlayShowsTheVideoInTheMainWindowAndAltXEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(startWith(QStringLiteral("clip-mjpeg.avi")));
    const int area = middle.width() * middle.height();

    // A file given alone is opened but not played: its stopped graph shows no picture.
    EXPECT_TRUE(E2eHarness::holdsFor(
        [&] { return nonBlackPixels(h.screenshot(), middle) < area / 50; }, 1500ms))
        << "a picture shows before Ctrl+P";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] { return nonBlackPixels(h.screenshot(), middle) > area * 8 / 10; }, 5s))
        << "no picture in the middle of the main window after Ctrl+P";

    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
}

TEST_F(Playback, PauseFreezesThePictureAndStopBlanksIt) {
    // The picture of this clip scrolls sideways, so consecutive screenshots differ.
    ASSERT_NO_FATAL_FAILURE(startWith(QStringLiteral("clip-mpeg4.avi")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return pictureMoves(h, middle); }, 5s))
        << "the playing picture does not move";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return pictureStandsStill(h, middle); }, 5s))
        << "the paused picture does not stand still";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+s")));
    EXPECT_TRUE(
        E2eHarness::waitUntil([&] { return nonBlackPixels(h.screenshot(), middle) == 0; }, 5s))
        << "the stopped graph still shows a picture";
    EXPECT_TRUE(h.playerRunning());
}

TEST_F(Playback, SpacePlaysAndPausesAndTheKeypadsAltEnterGoesFullScreen) {
    ASSERT_NO_FATAL_FAILURE(startWith(QStringLiteral("clip-mpeg4.avi")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("space")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return pictureMoves(h, middle); }, 5s))
        << "Space does not start playback";

    // A strip of the 4:3 picture on the 16:10 screen, left of the main window.
    const QRect screenPicture(120, 300, 60, 200);
    ASSERT_FALSE(main.intersects(screenPicture));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("alt+KP_Enter")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return pictureMoves(h, screenPicture); }, 5s))
        << "Alt with the keypad's Enter does not enter full screen";

    const QString fullScreen = h.fullScreenWindow();
    ASSERT_NO_FATAL_FAILURE(press(fullScreen, QStringLiteral("space")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return pictureStandsStill(h, screenPicture); }, 5s))
        << "Space does not pause in full screen";

    ASSERT_NO_FATAL_FAILURE(press(fullScreen, QStringLiteral("Escape")));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] { return nonBlackPixels(h.screenshot(), screenPicture) == 0; }, 5s))
        << "Esc does not leave full screen";
    EXPECT_EQ(h.windowGeometry(h.mainWindow()), main);
}

TEST_F(Playback, DemoStartOfTheRunScriptShowsMovingVideo) {
    // What scripts/run does when no file is given.
    h.setPlayerVariable(QStringLiteral("QIMS_PLAY_AT_START"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startWith(QStringLiteral("demo.avi")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return pictureMoves(h, middle); }, 5s))
        << "the demo does not play by itself";
}

} // namespace
