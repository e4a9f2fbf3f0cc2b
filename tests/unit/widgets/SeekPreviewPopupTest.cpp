#include "widgets/SeekPreviewPopup.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

QImage redPicture() {
    QImage picture(160, 90, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    return picture;
}

// The popup stands above the anchor, centred on it where the screen allows, and
// shows the picture over the time (or the time alone).
TEST(SeekPreviewPopupTest, StandsAboveTheAnchorInsideTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *name;
        QPoint anchor;
        QImage picture;
    };
    const Case cases[] = {
        {"middle", screen.center(), redPicture()},
        {"right edge", QPoint(screen.right() - 5, screen.center().y()), redPicture()},
        {"time alone", screen.center(), QImage()},
    };
    for (const Case &c : cases) {
        SeekPreviewPopup popup;
        popup.setAnchor(c.anchor);
        popup.showPreview(c.picture, QStringLiteral("0:01:40"));
        ASSERT_TRUE(popup.isVisible()) << c.name;
        const QRect frame = popup.geometry();
        EXPECT_LT(frame.bottom(), c.anchor.y()) << c.name;
        EXPECT_TRUE(screen.contains(frame)) << c.name;
        if (frame.right() < screen.right()) {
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

} // namespace
