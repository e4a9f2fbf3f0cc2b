/*
 * Checks the on-screen display by counting pixels of known colours in regions of the video
 * window's canvas. Commands, keys and volume changes draw on the canvas, and player().poll() acts
 * as the tick that redraws or wipes it, so most tests look before and after a poll. osdDirty()
 * tells whether something drawn still waits to be wiped. The geometry helpers are tested alone
 * with plain numbers, and full screen and the wheel's zoom are checked through the video window's
 * own state.
 */
#include "TestTimes.h"
#include "WindowFixture.h"
#include "app/OsdGeometry.h"
#include "player/VolumeControl.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

const QColor lime(0, 255, 0);
const QColor statusColour(164, 164, 255);
const QColor meterGreen(0, 128, 0);

// Counts exact matches only, so blended edge pixels of smoothed text are left out. Clipping to the
// image keeps pixelColor in range and makes a rect wholly outside it count 0. QRect's right and
// bottom are inclusive, hence the <=.
int countColour(const QImage &image, const QRect &rect, const QColor &colour) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// The rightmost column holding `colour` inside `rect`, or -1.
int rightmostColumn(const QImage &image, const QRect &rect, const QColor &colour) {
    // Goes leftwards in strips one pixel wide, so the first strip with a match is the answer.
    for (int x = rect.right(); x >= rect.left(); --x)
        if (countColour(image, QRect(x, rect.top(), 1, rect.height()), colour) > 0)
            return x;
    return -1;
}

class OsdTest : public WindowFixture {
protected:
    // Returns a reference, not a copy, so each count looks at the canvas as it is at that moment.
    const QImage &canvas() { return window->videoWindow().canvas().image(); }
    QRect statusRows() const { return QRect(10, 30, 200, 45); }
};

TEST_F(OsdTest, StatusBlockShowsFileNameStateAndTimesOnTheColourKey) {
    openAndPoll(mediaFile(QStringLiteral("holiday.avi")));
    window->osdAction->trigger();
    window->playPauseAction->trigger();
    playFor(2 * Second);
    EXPECT_GT(countColour(canvas(), statusRows(), lime), 20);
    EXPECT_GT(countColour(canvas(), statusRows(), QColor(16, 0, 16)), 20)
        << "the text cells are filled with the colour key";
    EXPECT_GT(countColour(canvas(), QRect(10, 5, 200, 25), statusColour), 20);
    // The caption's region starts 80 left of and 30 above the lower right corner, as osdRows has
    // it: (768, 360) for 848 x 390.
    const int W = window->videoWindow().width();
    const int H = window->videoWindow().height();
    EXPECT_GT(countColour(canvas(), QRect(W - 80, H - 30, 80, 30), statusColour), 5)
        << "the state caption stands in the lower right corner";
    // The button names what a click would do next, so it reads Pause while playing.
    EXPECT_EQ(window->playPauseAction->caption(), QStringLiteral("Pause"));
    EXPECT_EQ(window->playPauseAction->imageIndex(), 2);
}

TEST_F(OsdTest, StatusShownOnceAfterPauseIsWipedAtTheNextTick) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    player().poll();
    window->playPauseAction->trigger(); // pause, display off
    EXPECT_GT(countColour(canvas(), statusRows(), lime), 20);
    EXPECT_EQ(window->playPauseAction->caption(), QStringLiteral("Play"));
    player().poll();
    EXPECT_EQ(countColour(canvas(), statusRows(), lime), 0);
    EXPECT_FALSE(window->osdDirty());
}

TEST_F(OsdTest, SwitchingTheDisplayOffWipesItAtTheNextTick) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->osdAction->trigger();
    player().poll();
    EXPECT_GT(countColour(canvas(), statusRows(), lime), 20);
    window->osdAction->trigger();
    // Switching off leaves the pixels in place and the display marked dirty; the poll after it
    // does the wiping.
    EXPECT_TRUE(window->osdDirty());
    player().poll();
    EXPECT_EQ(countColour(canvas(), statusRows(), lime), 0);
}

TEST_F(OsdTest, TimesBeyondOneDayDoNotRaiseAnErrorAtEveryTick) {
    // 25 hours are 90,000 s, more than the 86,400 of a day. The LL keeps the product in 64 bits.
    graph->setDuration(25LL * 3600 * Second);
    openAndPoll(mediaFile(QStringLiteral("long.avi")));
    window->osdAction->trigger();
    player().poll();
    player().poll();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(countColour(canvas(), QRect(100, 50, 150, 25), lime), 10);
}

TEST(OsdGeometryTest, StateCaptionWrapsInSixteenBitsForTinyWindows) {
    EXPECT_EQ(osdRows(848, 390).state, QPoint(768, 360));
    // 70 - 80 and 20 - 30 both give -10, which as an unsigned 16-bit value is 65536 - 10 = 65526.
    EXPECT_EQ(osdRows(70, 20).state, QPoint(65526, 65526));
}

TEST(OsdGeometryTest, MeterWidthFollowsTheLevel) {
    // The widths fit level * 104 / 10000 rounded down: 9500 gives 98.8 and so 98. 65535 is the
    // largest level the 16-bit parameter can take.
    const struct {
        int level, width;
    } cases[] = {{0, 0}, {500, 5}, {9500, 98}, {10000, 104}, {65535, 681}};
    for (const auto &c : cases)
        EXPECT_EQ(meterWidth(static_cast<std::uint16_t>(c.level)), c.width) << c.level;
}

TEST_F(OsdTest, VolumeMeterTurnsLimeInProportionToTheLevel) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    const int H = window->videoWindow().height();
    const QRect meter(10, H - 65, 208, 38);
    player().volume().apply(0);
    EXPECT_EQ(countColour(canvas(), meter, lime), 0);
    EXPECT_GT(countColour(canvas(), meter, meterGreen), 100);
    player().volume().apply(10000);
    // A unit of width is two pixels, counted from x = 10. At level 10000 the last lime column is
    // 215, just inside the region's right edge at 217.
    EXPECT_EQ(rightmostColumn(canvas(), meter, lime), 10 + 2 * 102 + 1);
    player().volume().apply(5000);
    const int right = rightmostColumn(canvas(), meter, lime);
    // Level 5000 gives a width of 52, so lime must end before 10 + 2 * 52 = 114; the lower bound
    // of 100 leaves a margin.
    EXPECT_LT(right, 10 + 2 * 52);
    EXPECT_GT(right, 10 + 2 * 45);
    EXPECT_TRUE(window->osdDirty());
}

TEST_F(OsdTest, BackspaceCyclesAspectModesWithANotice) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    const int expected[] = {rmCrop, rmStretched, rmLetterBox};
    for (int mode : expected) {
        // Wipes the notice of the round before, so that the lime counted below comes from this key
        // press.
        player().poll();
        pressKey(VK::Back);
        EXPECT_EQ(window->videoWindow().aspectRatio(), mode);
        const int W = window->videoWindow().width();
        const int H = window->videoWindow().height();
        EXPECT_GT(countColour(canvas(), QRect(W / 2, H / 2, 200, 25), lime), 10);
        EXPECT_TRUE(window->osdDirty());
    }
}

TEST_F(OsdTest, NoticeDrawnBeforeAnyFileIsWipedAtTheNextTick) {
    pressKey(VK::Back);
    const QRect notice(window->videoWindow().width() / 2, window->videoWindow().height() / 2, 200,
                       25);
    // Asserted first: had no notice been drawn, a count of 0 after the tick would prove nothing.
    ASSERT_GT(countColour(canvas(), notice, lime), 10);
    player().poll();
    EXPECT_EQ(countColour(canvas(), notice, lime), 0);
    EXPECT_FALSE(window->osdDirty());
    EXPECT_TRUE(graph->calls().isEmpty()) << "the tick asks nothing of an inactive graph";
}

TEST_F(OsdTest, FullScreenNeedsAGraphAndFollowsTheWindowFlag) {
    window->show();
    // No file is open yet, so the command changes neither the window nor its own check mark.
    window->fullScreenAction->trigger();
    EXPECT_FALSE(window->videoWindow().fullScreen());
    EXPECT_FALSE(window->fullScreenAction->checked());
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->fullScreenAction->trigger();
    EXPECT_TRUE(window->videoWindow().fullScreen());
    EXPECT_TRUE(window->fullScreenAction->checked());
    window->playPauseAction->trigger();
    window->playPauseAction->trigger();
    EXPECT_TRUE(window->videoWindow().fullScreen()) << "pause and resume keep full screen";
    window->fullScreenAction->trigger();
    EXPECT_FALSE(window->videoWindow().fullScreen());
}

} // namespace

namespace {

TEST_F(OsdTest, WheelZoomsInStepsOfTwoUpTo99AndBackToZero) {
    auto &video = window->videoWindow();
    // 96 goes to 98, then 100 is cut to 99, where a further step stays. Back from 99 the step
    // gives 97, so values can turn odd; from 1 it would give -1, which is cut to 0.
    video.setDigitalZoom(96);
    emit video.wheelDown();
    EXPECT_EQ(video.digitalZoom(), 98);
    emit video.wheelDown();
    emit video.wheelDown();
    EXPECT_EQ(video.digitalZoom(), 99);
    emit video.wheelUp();
    EXPECT_EQ(video.digitalZoom(), 97);
    video.setDigitalZoom(1);
    emit video.wheelUp();
    EXPECT_EQ(video.digitalZoom(), 0);
    emit video.wheelUp();
    EXPECT_EQ(video.digitalZoom(), 0);
    EXPECT_TRUE(window->osdDirty());
}

} // namespace
