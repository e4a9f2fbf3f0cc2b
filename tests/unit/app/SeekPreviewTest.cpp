/*
 * Checks the preview that appears while the pointer hovers over the seek bar. A synthetic mouse
 * move makes the window ask a fake source for a picture, the test answers it, and the popup is
 * then compared with the picture and the time of that spot. For media without video the popup
 * shows the time and the source is not asked.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

#include "TestTimes.h"
#include "WindowFixture.h"
#include "fakes/FakePreviewSource.h"
#include "widgets/SeekBar.h"
#include "widgets/SeekPreviewPopup.h"

namespace {

class SeekPreviewTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The window keeps a pointer to the source. The source is a fixture member, so it outlives
        // the window, which TearDown destroys.
        window->setPreviewSource(&source);
        graph->setDuration(100 * Second);
        bar = window->findChild<SeekBar *>();
        ASSERT_NE(bar, nullptr);
    }

    // Moves the pointer over the bar, at a quarter of its width; returns where a
    // click there seeks to.
    RefTime hoverQuarter() {
        // A file must be open, since the maximum is a divisor below. With 100 seconds the bar has
        // 100 steps, so step 25 gives 100 * 25 / 100 = 25 seconds.
        const QPoint at(bar->width() / 4, bar->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, {}, {});
        QApplication::sendEvent(bar, &move);
        return 100 * Second *
               QStyle::sliderValueFromPosition(0, bar->maximum(), at.x(), bar->width()) /
               bar->maximum();
    }

    FakePreviewSource source;
    SeekBar *bar = nullptr;
};

TEST_F(SeekPreviewTest, HoveringAVideoShowsItsPictureAndTimeAboveTheBar) {
    graph->setVideoSize({320, 240});
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    const RefTime position = hoverQuarter();
    ASSERT_EQ(source.requests.size(), 1);
    EXPECT_EQ(source.requests.first().second, position);
    // The bar works in whole steps of its pixel width, so a quarter is met only to within a
    // second.
    EXPECT_NEAR(static_cast<double>(position), 25.0 * Second, 1.0 * Second);

    QImage picture(160, 120, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    source.answer(picture);
    const SeekPreviewPopup *popup = window->seekPreviewPopup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->picture(), picture);
    EXPECT_EQ(popup->timeText(), window->TimeText(position));
    // The bar's top edge is mapped into the popup's parent, because the popup's geometry is given
    // in those coordinates.
    EXPECT_LT(popup->geometry().bottom(), bar->mapTo(popup->parentWidget(), QPoint(0, 0)).y());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(SeekPreviewTest, HoveringSoundShowsTheTimeAloneWithoutDecoding) {
    // An empty size stands for media without a picture.
    graph->setVideoSize({});
    openAndPoll(mediaFile(QStringLiteral("a.mp3")));
    const RefTime position = hoverQuarter();
    const SeekPreviewPopup *popup = window->seekPreviewPopup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->picture().isNull());
    EXPECT_EQ(popup->timeText(), window->TimeText(position));
    EXPECT_TRUE(source.requests.isEmpty());
}

} // namespace
