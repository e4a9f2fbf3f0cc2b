#include "widgets/SeekPreviewPopup.h"

#include <cstdlib>

#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage redPicture() {
    QImage picture(160, 90, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    return picture;
}

// The popup stands above the anchor, centred on it where its window allows, and
// shows the picture over the time (or the time alone).
TEST(SeekPreviewPopupTest, StandsAboveTheAnchorInsideItsWindow) {
    QWidget window;
    window.resize(640, 480);
    window.show();
    const QRect area = window.rect();
    struct Case {
        const char *name;
        QPoint anchor;
        QImage picture;
    };
    const Case cases[] = {
        {"middle", area.center(), redPicture()},
        {"right edge", QPoint(area.right() - 5, area.center().y()), redPicture()},
        {"left edge", QPoint(area.left() + 5, area.center().y()), redPicture()},
        {"time alone", area.center(), QImage()},
    };
    for (const Case &c : cases) {
        SeekPreviewPopup popup(&window);
        popup.setAnchor(c.anchor);
        popup.showPreview(c.picture, QStringLiteral("0:01:40"));
        ASSERT_TRUE(popup.isVisible()) << c.name;
        const QRect frame = popup.geometry();
        EXPECT_LT(frame.bottom(), c.anchor.y()) << c.name;
        EXPECT_TRUE(area.contains(frame)) << c.name;
        if (frame.left() > area.left() && frame.right() < area.right()) {
            EXPECT_LE(std::abs(frame.center().x() - c.anchor.x()), 1) << c.name;
        }

        if (c.picture.isNull()) {
            EXPECT_LT(frame.height(), 40) << c.name;
            // The time alone fits, and other digits leave the width as it is.
            EXPECT_GT(frame.width(), popup.fontMetrics().horizontalAdvance(popup.timeText()));
            popup.showPreview(c.picture, QStringLiteral("1:11:11"));
            EXPECT_EQ(popup.width(), frame.width()) << c.name;
        } else {
            EXPECT_GE(frame.width(), c.picture.width()) << c.name;
            EXPECT_GT(frame.height(), c.picture.height()) << c.name; // and the time beneath
            const QImage shown = popup.grab().toImage();
            EXPECT_EQ(shown.pixel(shown.width() / 2, 45), qRgb(255, 0, 0)) << c.name;
        }
    }
}

// While pictures arrive, a change waits for the next one (or, when none comes,
// a tenth of a second); a dismissal drops it.
TEST(SeekPreviewPopupTest, ChangesWaitForTheNextPictureWhilePicturesArrive) {
    QWidget window;
    window.resize(640, 480);
    window.show();
    SeekPreviewPopup popup(&window);
    popup.pictureArrived();
    popup.setAnchor({320, 400});
    popup.showPreview(redPicture(), QStringLiteral("0:00:10"));
    EXPECT_FALSE(popup.isVisible()) << "shown before the next picture";
    popup.pictureArrived();
    ASSERT_TRUE(popup.isVisible());
    const QRect first = popup.geometry();

    popup.setAnchor({200, 400});
    popup.showPreview(redPicture(), QStringLiteral("0:00:11"));
    EXPECT_EQ(popup.geometry(), first) << "moved before the next picture";
    QTest::qWait(300); // no picture comes
    EXPECT_NEAR(popup.geometry().center().x(), 200, 1);

    popup.pictureArrived();
    popup.setAnchor({100, 400});
    popup.showPreview(redPicture(), QStringLiteral("0:00:12"));
    popup.dismiss();
    QTest::qWait(300);
    EXPECT_FALSE(popup.isVisible()) << "a dropped change shows again";
}

} // namespace
