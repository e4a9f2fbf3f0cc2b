#include <gtest/gtest.h>

#include "e2e/E2eHarness.h"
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

int differingPixels(const QImage &a, const QImage &b, const QRect &rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += E2eHarness::near(a.pixel(x, y), b.pixel(x, y), 24) ? 0 : 1;
    return count;
}

class Playback : public ::testing::Test {
protected:
    void startWith(const QString &clip) {
        ASSERT_TRUE(h.startDisplay()) << h.error().toStdString();
        const QString path = h.copyMedia(clip);
        ASSERT_FALSE(path.isEmpty()) << "no media " << clip.toStdString();
        ASSERT_TRUE(h.startPlayer({path})) << h.error().toStdString();
        main = h.windowGeometry(h.mainWindow());
        ASSERT_FALSE(main.isEmpty());
        middle = videoMiddle(main);
    }
    void press(const QString &keys) {
        ASSERT_TRUE(h.sendKeys(h.mainWindow(), keys)) << h.error().toStdString();
    }

    E2eHarness h;
    QRect main;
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

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("alt+x")));
    EXPECT_EQ(h.waitForExit(), std::optional<int>(0)) << h.error().toStdString();
}

TEST_F(Playback, PauseFreezesThePictureAndStopBlanksIt) {
    // The picture of this clip scrolls sideways, so consecutive screenshots differ.
    ASSERT_NO_FATAL_FAILURE(startWith(QStringLiteral("clip-mpeg4.avi")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    ASSERT_TRUE(E2eHarness::waitUntil(
        [&] {
            const QImage first = h.screenshot();
            E2eHarness::letTimePass(200ms);
            return differingPixels(first, h.screenshot(), middle) > 500;
        },
        5s))
        << "the playing picture does not move";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            const QImage first = h.screenshot();
            E2eHarness::letTimePass(700ms);
            const QImage second = h.screenshot();
            return nonBlackPixels(second, middle) > 1000 &&
                   differingPixels(first, second, middle) == 0;
        },
        5s))
        << "the paused picture does not stand still";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+s")));
    EXPECT_TRUE(
        E2eHarness::waitUntil([&] { return nonBlackPixels(h.screenshot(), middle) == 0; }, 5s))
        << "the stopped graph still shows a picture";
    EXPECT_TRUE(h.playerRunning());
}

} // namespace
