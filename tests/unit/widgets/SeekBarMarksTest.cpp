#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <gtest/gtest.h>

#include "widgets/SeekBar.h"

namespace {

constexpr std::int64_t Second = 10'000'000;

// The seek bar, with where its thumb stands for a value of its range.
class ProbeBar : public SeekBar {
public:
    double thumbCentre(int value) {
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
        bar.setRange(0, 100);
        bar.setMarks(100 * Second, {{0, 0, QStringLiteral("Marker 0: 0:00:00")},
                                    {25 * Second, 1, QStringLiteral("Marker 1: 0:00:25")},
                                    {50 * Second, 3, QStringLiteral("Marker 3: 0:00:50")},
                                    {100 * Second, 9, QStringLiteral("Marker 9: 0:01:40")},
                                    {150 * Second, 2, QStringLiteral("past the end")},
                                    {-Second, 4, QStringLiteral("before the start")}});
    }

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

TEST_F(SeekBarMarksTest, TicksAreDrawnAboveTheTrackMarkerZeroInItsOwnColour) {
    const QImage image = bar.grab().toImage();
    const QRgb lastPosition = image.pixel(bar.markX(0), 1);
    const QRgb three = image.pixel(bar.markX(2), 1);
    EXPECT_EQ(three, image.pixel(bar.markX(1), 1)) << "numbered markers differ in colour";
    EXPECT_NE(lastPosition, three);
    EXPECT_NE(three, image.pixel(bar.markX(2) + 40, 1)) << "no tick drawn";
    EXPECT_NE(lastPosition, image.pixel(bar.markX(0) + 40, 1)) << "no tick drawn";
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
