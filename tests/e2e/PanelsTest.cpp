#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "TestTimes.h"
#include "e2e/E2eFixture.h"
#include "e2e/Printers.h"
#include "e2e/StoredFiles.h"

namespace {

using namespace std::chrono_literals;

constexpr QSize ColourPanelSize{166, 226};
constexpr QSize GotoPanelSize{164, 112};
constexpr QSize MarkerPanelSize{318, 292};

// Picture pixels in colour: one channel well apart from another.
bool coloured(QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return std::max({r, g, b}) - std::min({r, g, b}) > 40;
}

// The position of marker `number` in the marker file; -1 when it holds none.
std::int64_t markerPosition(const QString &path, int number) {
    for (const MarkerRecord &record : readMarkerFile(path))
        if (record.number == number)
            return record.position;
    return -1;
}

// The demo clip (20 s of colour bars scrolling sideways) playing in the main window,
// with marker saving switched on.
class Panels : public E2eFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(switchOnMarkerSaving(h.settingsPath()));
        demo = h.copyMedia(QStringLiteral("demo.avi"));
        ASSERT_FALSE(demo.isEmpty());
        markers = h.folder() + QStringLiteral("/demo.VMA");
        ASSERT_NO_FATAL_FAILURE(startPlayer({demo}));
    }
    // Plays until the colour bars show.
    void play() { playUntilThePictureShows(&coloured, 2000); }
    // Opens a panel with `keys` on the main window; its window id.
    QString open(const QString &keys, const QString &title, QSize size) {
        EXPECT_TRUE(h.sendKeys(h.mainWindow(), keys)) << h.error().toStdString();
        const std::optional<QString> panel = h.findPanel(title, size, 5s);
        EXPECT_TRUE(panel) << keys.toStdString() << " shows no panel";
        return panel.value_or(QString());
    }
    // Whether the picture seen through the panel's key-coloured parts moves.
    bool videoMovesBehind(const QString &panel) {
        const QRect rect = h.windowGeometry(panel).adjusted(6, 6, -6, -6);
        return E2eHarness::waitUntil([&] { return h.pictureChanges(rect, 150ms, 30); }, 3s, 0ms);
    }
    // Leaves by Alt+X after a tick has polled the position; marker 0 records it.
    std::int64_t positionLeftAt() {
        E2eHarness::letTimePass(800ms);
        EXPECT_TRUE(h.sendKeys(h.mainWindow(), QStringLiteral("alt+x")));
        EXPECT_EQ(h.waitForExit(), std::optional<int>(0));
        return markerPosition(markers, 0);
    }

    QString demo, markers;
};

TEST_F(Panels, ColourControlsComeWithPlayTurnThePictureGreyAndResetBringsColourBack) {
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("F10")));
    EXPECT_FALSE(h.findPanel(QStringLiteral("Color Control"), ColourPanelSize, 1500ms))
        << "F10 works before the first play";
    ASSERT_NO_FATAL_FAILURE(play());

    const QString panel =
        open(QStringLiteral("F10"), QStringLiteral("Color Control"), ColourPanelSize);
    ASSERT_FALSE(panel.isEmpty());
    const QRect rect = h.windowGeometry(panel);
    EXPECT_NEAR(rect.center().x(), video.center().x(), 1);
    EXPECT_NEAR(rect.center().y(), video.center().y(), 1);
    EXPECT_TRUE(videoMovesBehind(panel)) << "the video does not move behind the panel";

    // The picture outside the panel: its left part, clear of the status texts.
    const QRect picture(video.center().x() - 300, video.top() + 80, 200, video.height() - 160);
    auto colouredPixels = [&] {
        return E2eHarness::countPixels(h.screenshot(), picture, &coloured);
    };
    ASSERT_GT(colouredPixels(), 5000) << "the bars are not in colour to begin with";

    // The saturation bar: a click on its thumb (in the middle at 10000) gives it the
    // focus, Home takes it to 0.
    ASSERT_TRUE(h.click(rect.topLeft() + QPoint(8 + 75, 144 + 12)));
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Home")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return colouredPixels() < 50; }, 3s))
        << "saturation 0 leaves the picture in colour";
    EXPECT_TRUE(h.isViewable(panel));

    ASSERT_TRUE(h.click(rect.topLeft() + QPoint(24 + 60, 192 + 12))); // "Reset to Default"
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return colouredPixels() > 5000; }, 3s))
        << "Reset to Default does not bring the colour back";

    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 3s));
}

TEST_F(Panels, GotoPositionSeeksToTheTypedTime) {
    ASSERT_NO_FATAL_FAILURE(play());
    QString panel = open(QStringLiteral("ctrl+g"), QStringLiteral("Goto Position"), GotoPanelSize);
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_TRUE(videoMovesBehind(panel)) << "the video does not move behind the panel";
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 3s));

    // Paused, the position stays where the seek put it.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    panel = open(QStringLiteral("ctrl+g"), QStringLiteral("Goto Position"), GotoPanelSize);
    ASSERT_FALSE(panel.isEmpty());
    // From the scroll bar (first in the tab order) to the edit field, then a new time.
    ASSERT_NO_FATAL_FAILURE(
        press(panel, QStringLiteral("Tab ctrl+a BackSpace 0 colon 0 0 colon 1 5 Return")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 3s))
        << "Enter leaves the panel open";
    const std::int64_t left = positionLeftAt();
    EXPECT_NEAR(static_cast<double>(left), 15.0 * Second, 0.05 * Second);
}

TEST_F(Panels, TheMarkerListListsCtrlThreeAndEnterOnItsLineSeeksThere) {
    ASSERT_NO_FATAL_FAILURE(play());
    E2eHarness::letTimePass(2000ms);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+3")));
    E2eHarness::letTimePass(2000ms);

    QString panel = open(QStringLiteral("ctrl+m"), QStringLiteral("Marker List"), MarkerPanelSize);
    ASSERT_FALSE(panel.isEmpty());
    const QRect rect = h.windowGeometry(panel);
    // The line of marker 3, lime on the list in the colour key.
    const QRect firstLine(rect.left() + 21, rect.top() + 72, 200, 13);
    EXPECT_GT(E2eHarness::countPixels(h.screenshot(), firstLine, &E2eHarness::lime), 40)
        << "no line for marker 3";
    EXPECT_TRUE(videoMovesBehind(panel)) << "the video does not move behind the panel";
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 3s));

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    panel = open(QStringLiteral("ctrl+m"), QStringLiteral("Marker List"), MarkerPanelSize);
    ASSERT_FALSE(panel.isEmpty());
    // Down picks the first line, Enter takes it.
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Down Return")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 3s));
    const std::int64_t left = positionLeftAt();
    const std::int64_t three = markerPosition(markers, 3);
    ASSERT_GT(three, Second);
    EXPECT_NEAR(static_cast<double>(left), static_cast<double>(three), 0.05 * Second)
        << "Enter on the line of marker 3 did not seek there";
}

// The panels lie in the window that shows the video: a click on the picture leaves the
// playlist above it, and in full screen a panel opens in the middle of the screen.
TEST_F(Panels, ThePlaylistStaysAboveTheClickedPictureAndPanelsOpenInFullScreen) {
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+l")));
    const std::optional<QString> playlist = h.findPlaylist(5s);
    ASSERT_TRUE(playlist) << h.error().toStdString();
    QRect rect = h.windowGeometry(*playlist);
    EXPECT_EQ(rect.right(), video.right()) << "not flush with the video's right edge";
    EXPECT_NEAR(rect.center().y(), video.center().y(), 1);
    ASSERT_TRUE(h.click(QPoint(video.left() + 60, video.center().y())));
    EXPECT_TRUE(E2eHarness::holdsFor([&] { return h.isViewable(*playlist); }, 1s))
        << "a click on the picture hides the playlist";
    EXPECT_TRUE(videoMovesBehind(*playlist)) << "the video does not move behind the playlist";
    // The picture has the focus now: a click on the playlist's frame gives it back.
    rect = h.windowGeometry(*playlist);
    ASSERT_TRUE(h.click(QPoint(rect.center().x(), rect.top() + 1)));
    ASSERT_NO_FATAL_FAILURE(press(*playlist, QStringLiteral("Escape")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(*playlist); }, 3s));

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("alt+KP_Enter")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return h.fullScreenWindow() != h.mainWindow(); }, 5s))
        << "no full screen";
    const QString fullScreen = h.fullScreenWindow();
    ASSERT_NO_FATAL_FAILURE(press(fullScreen, QStringLiteral("ctrl+g")));
    const std::optional<QString> panel = h.findPanel(QStringLiteral("Goto"), GotoPanelSize, 5s);
    ASSERT_TRUE(panel) << h.error().toStdString();
    rect = h.windowGeometry(*panel);
    const QRect screen(0, 0, E2eHarness::ScreenWidth, E2eHarness::ScreenHeight);
    EXPECT_NEAR(rect.center().x(), screen.center().x(), 1);
    EXPECT_NEAR(rect.center().y(), screen.center().y(), 1);
    EXPECT_TRUE(videoMovesBehind(*panel)) << "the video does not move behind the panel";
    ASSERT_NO_FATAL_FAILURE(press(*panel, QStringLiteral("Escape")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(*panel); }, 3s));
    EXPECT_EQ(h.fullScreenWindow(), fullScreen) << "Esc on the panel also left full screen";
}

} // namespace
