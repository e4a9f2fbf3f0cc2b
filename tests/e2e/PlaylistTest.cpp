#include <gtest/gtest.h>

#include "e2e/E2eFixture.h"
#include "e2e/Printers.h"

namespace {

using namespace std::chrono_literals;

// The background of short2.avi: a ball moves over this blue.
constexpr QRgb BallBackground = 0xff2050a0;

class Playlist : public E2eFixture {
protected:
    void SetUp() override {
        ball = h.copyMedia(QStringLiteral("short2.avi"));
        bars = h.copyMedia(QStringLiteral("short1.avi"));
        ASSERT_FALSE(ball.isEmpty() || bars.isEmpty());
        ASSERT_NO_FATAL_FAILURE(startPlayer({ball, bars}));
        const std::optional<QString> found = h.findPlaylist();
        ASSERT_TRUE(found) << "two files on the command line show no playlist panel";
        panel = *found;
    }
    // Inside the list, below its rows of text, above the OK button, clear of the border.
    QRect listBody(const QRect &panelRect) const {
        return QRect(panelRect.left() + 30, panelRect.top() + 70, panelRect.width() - 60, 250);
    }

    QString ball, bars, panel;
};

TEST_F(Playlist, TwoFilesShowTheBlackPanelDockedAtTheRightEdgeOfTheVideo) {
    const QRect panelRect = h.windowGeometry(panel);
    EXPECT_EQ(panelRect.size(), E2eHarness::PlaylistSize);
    const QImage shot = h.screenshot();
    video = E2eHarness::videoArea(shot, main);
    ASSERT_GT(video.height(), 100);
    EXPECT_EQ(panelRect.right(), video.right()) << "not flush with the video's right edge";
    EXPECT_NEAR(panelRect.center().y(), video.center().y(), 1) << "not centred on the video";

    // The lime rounded border runs down both sides; nothing is open yet, so the panel
    // is black inside.
    const QRect rightBorder(panelRect.right() - 4, panelRect.top() + 60, 5, 250);
    const QRect leftBorder(panelRect.left(), panelRect.top() + 60, 5, 250);
    EXPECT_GT(E2eHarness::countPixels(shot, rightBorder, &E2eHarness::lime), 250);
    EXPECT_GT(E2eHarness::countPixels(shot, leftBorder, &E2eHarness::lime), 250);
    EXPECT_EQ(E2eHarness::countPixels(shot, listBody(panelRect),
                                      [](QRgb p) { return E2eHarness::nonBlack(p, 8); }),
              0);
}

TEST_F(Playlist, EnterPlaysTheFirstEntryThePanelShowsItThroughAndTheListAdvances) {
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Return")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 5s))
        << "OK leaves the panel open";
    const QRect middle(main.center() - QPoint(50, 30), QSize(100, 60));
    ASSERT_TRUE(E2eHarness::waitUntil(
        [&] {
            return E2eHarness::countPixels(h.screenshot(), middle, [](QRgb p) {
                       return E2eHarness::near(p, BallBackground, 40);
                   }) > 3000;
        },
        3s))
        << "the first entry does not play";

    // Opened while a graph exists, the panel is painted in the colour key, so the moving
    // picture beneath it shows through the list.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+l")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return h.isViewable(panel); }, 3s))
        << "Ctrl+L does not show the panel";
    const QImage shot = h.screenshot();
    video = E2eHarness::videoArea(shot, main);
    // The part of the list over the picture (letter box: 4:3 centred in the video window).
    const int pictureWidth = video.height() * 4 / 3;
    const QRect picture(video.center().x() - pictureWidth / 2, video.top(), pictureWidth,
                        video.height());
    // The panel's place on the same screenshot: the 3 s clip leaves no time for another.
    const QRect panelRect =
        E2eHarness::locatePanel(shot, E2eHarness::PlaylistSize).value_or(QRect());
    const QRect seeThrough = listBody(panelRect).intersected(picture);
    ASSERT_GT(seeThrough.width(), 50);
    const int area = seeThrough.width() * seeThrough.height();
    EXPECT_GT(E2eHarness::countPixels(
                  shot, seeThrough, [](QRgb p) { return E2eHarness::near(p, BallBackground, 40); }),
              area / 2)
        << "the list does not show the video";
    EXPECT_EQ(
        E2eHarness::countPixels(
            shot, seeThrough, [](QRgb p) { return E2eHarness::near(p, E2eHarness::ColourKey, 4); }),
        0)
        << "the colour key itself is on screen";
    EXPECT_TRUE(
        E2eHarness::waitUntil([&] { return h.pictureChanges(seeThrough, 150ms, 30); }, 3s, 0ms))
        << "the picture through the panel does not move";

    // The end of the first entry opens and plays the second, which closes the panel;
    // the end of the last shows the panel again.
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 6s))
        << "the next entry does not start";
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return h.isViewable(panel); }, 8s))
        << "the panel does not come back after the last entry";
    EXPECT_TRUE(h.playerRunning());
}

} // namespace
