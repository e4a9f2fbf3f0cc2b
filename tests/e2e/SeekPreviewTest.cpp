// The seek bar's preview in the real program: the pointer on the bar brings up a
// picture of that time with the time beneath it, just above the pointer, and
// taking the pointer away takes it down; sound alone shows the time only.
#include <gtest/gtest.h>

#include "e2e/E2eFixture.h"
#include "e2e/Printers.h"

namespace {

using namespace std::chrono_literals;

// seconds.avi is ten seconds whose grey level tells the second: luma 20 + 20 x the
// second, shown in full-range RGB.
QRgb greyOfSecond(int second) {
    const int grey = (20 + 20 * second - 16) * 255 / 219;
    return qRgb(grey, grey, grey);
}

// The popup's own background.
constexpr QRgb PopupBackground = 0xff202020;

class SeekPreview : public E2eFixture {
protected:
    // Starts the player on `clip` (opened, not played: the video window stays black)
    // and finds the seek bar: the lowest 31 pixels of the main window.
    void startWith(const QString &clip) {
        const QString path = h.copyMedia(clip);
        ASSERT_FALSE(path.isEmpty()) << "no media " << clip.toStdString();
        ASSERT_NO_FATAL_FAILURE(startPlayer({path}));
        barY = main.bottom() - 15;
    }

    // The place on the bar at `fraction` of the window's width.
    QPoint onBar(double fraction) const {
        return {main.left() + static_cast<int>(main.width() * fraction), barY};
    }

    // The region a popup above `pointer` lies in.
    static QRect above(QPoint pointer) {
        return QRect(pointer.x() - 100, pointer.y() - 220, 200, 210);
    }

    // The smallest rectangle holding the rows and columns inside `rect` of which at
    // least `run` pixels of `image` are within 8 levels of `colour` (so that the
    // anti-aliased edges of the time's glyphs do not count).
    static QRect extentOf(const QImage &image, const QRect &rect, QRgb colour, int run = 20) {
        const QRect inside = rect & image.rect();
        QList<int> rows(inside.height()), columns(inside.width());
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x)
                if (E2eHarness::near(image.pixel(inside.left() + x, inside.top() + y), colour, 8)) {
                    ++rows[y];
                    ++columns[x];
                }
        QRect extent;
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x)
                if (rows[y] >= run && columns[x] >= run)
                    extent |= QRect(inside.left() + x, inside.top() + y, 1, 1);
        return extent;
    }

    static int whitePixels(const QImage &image, const QRect &rect) {
        return E2eHarness::countPixels(
            image, rect, [](QRgb p) { return E2eHarness::near(p, qRgb(255, 255, 255), 40); });
    }

    int barY = 0;
};

TEST_F(SeekPreview, HoveringAVideoShowsThePictureOfThatTimeAboveThePointerUntilItLeaves) {
    ASSERT_NO_FATAL_FAILURE(startWith(QStringLiteral("seconds.avi")));
    const QPoint pointer = onBar(0.65); // about 6.5 s: the key frame of second 6
    const QRgb expected = greyOfSecond(6);
    EXPECT_TRUE(extentOf(h.screenshot(), above(pointer), expected).isEmpty())
        << "the grey shows before any hover";

    ASSERT_TRUE(h.movePointer(pointer));
    QRect picture;
    QImage shot;
    ASSERT_TRUE(E2eHarness::waitUntil(
        [&] {
            shot = h.screenshot();
            picture = extentOf(shot, above(pointer), expected);
            return picture.width() >= 150 && picture.height() >= 100;
        },
        10s))
        << "no picture of second 6 above the pointer; found " << testing::PrintToString(picture);
    // About 160 pixels across for a 4:3 clip, centred on the pointer, wholly above it.
    EXPECT_NEAR(picture.width(), 160, 4);
    EXPECT_NEAR(picture.height(), 120, 4);
    EXPECT_NEAR(picture.center().x(), pointer.x(), 4);
    EXPECT_LT(picture.bottom(), pointer.y() - 15);
    // The time beneath the picture, in white on the popup's background.
    const QRect timeRow(picture.left(), picture.bottom() + 1, picture.width(), 25);
    EXPECT_GT(whitePixels(shot, timeRow), 15) << "no time under the picture";

    // Away from the bar (onto the black video window), the popup goes.
    ASSERT_TRUE(h.movePointer(main.center()));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] { return extentOf(h.screenshot(), above(pointer), expected).isEmpty(); }, 5s))
        << "the popup stays after the pointer left the bar";

    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
}

TEST_F(SeekPreview, HoveringSoundShowsTheTimeAlone) {
    ASSERT_NO_FATAL_FAILURE(startWith(QStringLiteral("tone.mp3")));
    const QPoint pointer = onBar(0.5);
    ASSERT_TRUE(h.movePointer(pointer));
    QRect popup;
    QImage shot;
    ASSERT_TRUE(E2eHarness::waitUntil(
        [&] {
            shot = h.screenshot();
            popup = extentOf(shot, above(pointer), PopupBackground, 6);
            return popup.width() > 30;
        },
        10s))
        << "no popup above the pointer";
    EXPECT_LT(popup.height(), 40) << "taller than a line of text: "
                                  << testing::PrintToString(popup);
    EXPECT_LT(popup.bottom(), pointer.y());
    EXPECT_GT(whitePixels(shot, popup), 15) << "no time in the popup";

    ASSERT_TRUE(h.movePointer(main.center()));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] { return extentOf(h.screenshot(), above(pointer), PopupBackground, 6).isEmpty(); }, 5s))
        << "the popup stays after the pointer left the bar";
}

} // namespace
