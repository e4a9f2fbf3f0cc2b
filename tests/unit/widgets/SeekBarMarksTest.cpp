/*
 * Checks where a seek bar puts the ticks of its marks, how it colours them and what their tooltip
 * says. The fixture shows one bar with six marks, four within the duration and two outside it, and
 * the tests name a mark by its index in that list. Expected places come from the slider handle as
 * the style lays it out, so the bar's size and range have to be set before anything is measured.
 */
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <gtest/gtest.h>

#include "TestTimes.h"
#include "widgets/SeekBar.h"

namespace {

// The seek bar, with where its thumb stands for a value of its range.
class ProbeBar : public SeekBar {
public:
    double thumbCentre(int value) {
        // Really moves the bar, because the option is filled from its current state and the style
        // works out the handle from that option.
        setValue(value);
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        return handle.left() + handle.width() / 2.0;
    }
};

class SeekBarMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar.resize(400, 31);
        bar.show();
        // A range of 100 over a duration of 100 s makes one step one second, so the mark at 25 s
        // belongs where the thumb stands at value 25.
        bar.setRange(0, 100);
        bar.setMarks(100 * Second, {{0, orange, QStringLiteral("Marker 0: 0:00:00")},
                                    {25 * Second, blue, QStringLiteral("Marker 1: 0:00:25")},
                                    {50 * Second, blue, QStringLiteral("Marker 3: 0:00:50")},
                                    {100 * Second, blue, QStringLiteral("Marker 9: 0:01:40")},
                                    {150 * Second, blue, QStringLiteral("past the end")},
                                    {-Second, blue, QStringLiteral("before the start")}});
    }

    const QColor orange{224, 64, 0};
    const QColor blue{0, 0, 160};
    ProbeBar bar;
};

TEST_F(SeekBarMarksTest, TicksStandWhereTheThumbStandsAtTheirTime) {
    const int seconds[] = {0, 25, 50, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(bar.markX(i), bar.thumbCentre(seconds[i]), 1.0) << "mark " << i;
    EXPECT_LT(bar.markX(0), bar.markX(1));
    EXPECT_EQ(bar.markX(4), -1) << "a mark past the end is shown";
    EXPECT_EQ(bar.markX(5), -1) << "a mark before the start is shown";
}

TEST_F(SeekBarMarksTest, TicksAreDrawnAboveTheTrackInTheColourTheyAreGiven) {
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(bar.markX(0), 1)), orange);
    EXPECT_EQ(QColor(image.pixel(bar.markX(2), 1)), blue);
    // The marks are 25 s apart, a little under 100 pixels on this bar, so 40 pixels to the right
    // is clear of the next tick.
    EXPECT_NE(QColor(image.pixel(bar.markX(2) + 40, 1)), blue) << "a tick where none stands";
}

TEST_F(SeekBarMarksTest, HoveringATickShowsItsNumberAndTime) {
    const QPoint at(bar.markX(2), 2);
    QHelpEvent help(QEvent::ToolTip, at, bar.mapToGlobal(at));
    QApplication::sendEvent(&bar, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Marker 3: 0:00:50"));
}

TEST_F(SeekBarMarksTest, UnknownDurationShowsNoTicks) {
    bar.setMarks(0, bar.marks());
    for (int i = 0; i < bar.marks().size(); ++i)
        EXPECT_EQ(bar.markX(i), -1);
}

} // namespace
