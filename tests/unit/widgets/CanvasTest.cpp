/*
 * Checks Canvas by reading back pixels of its image and by recording the rectangles passed to its
 * change callback. Text is judged by the set of colours it leaves, copies by single pixels at and
 * just beyond the target's edge. The recorded list is cleared after resize, so that later counts
 * cover the drawing call alone.
 */
#include "widgets/Canvas.h"

#include <QList>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QColor key(16, 0, 16);

// Gathers the distinct colours, which makes the text tests independent of glyph shapes: a smoothed
// edge would show up as an extra mixed colour.
QSet<QRgb> colorsIn(const QImage &image) {
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y));
    return colors;
}

TEST(Canvas, TextCellHoldsOnlyTheBrushAndTheGlyphColour) {
    QList<QRect> changes;
    Canvas canvas([&](const QRect &rect) { changes << rect; });
    canvas.resize({200, 60});
    changes.clear();
    canvas.font() = {QStringLiteral("Tahoma"), 12, QColor(Qt::green), false};
    canvas.setBrushColor(key);
    canvas.textOut(10, 5, QStringLiteral("Position "));

    // Filling the cell and drawing the glyphs must arrive as a single change.
    ASSERT_EQ(changes.size(), 1);
    const QRect cell = changes.front();
    EXPECT_EQ(cell.topLeft(), QPoint(10, 5));
    // No anti-aliasing: every pixel is the key, the text colour or untouched black.
    const QSet<QRgb> colors = colorsIn(canvas.image());
    EXPECT_EQ(colors, (QSet<QRgb>{key.rgb(), QColor(Qt::green).rgb(), QColor(Qt::black).rgb()}));
    // Rows 0 to 4 lie above the cell, which starts at y = 5.
    EXPECT_EQ(colorsIn(canvas.image().copy(0, 0, 200, 5)), QSet<QRgb>{QColor(Qt::black).rgb()});
}

TEST(Canvas, NoBrushColourLeavesTheCellUnfilled) {
    Canvas canvas;
    canvas.resize({200, 60});
    canvas.font() = {QStringLiteral("Tahoma"), 12, QColor(Qt::green), true};
    // An invalid QColor means no brush, so the background between the glyphs stays black.
    canvas.setBrushColor(QColor());
    canvas.textOut(10, 5, QStringLiteral("Total "));
    EXPECT_EQ(colorsIn(canvas.image()),
              (QSet<QRgb>{QColor(Qt::green).rgb(), QColor(Qt::black).rgb()}));
}

TEST(Canvas, CopyRectStretchesWithNearestPixels) {
    Canvas canvas;
    canvas.resize({20, 20});
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(1, 0, qRgb(0, 0, 255));
    // Twice the width, three times the height: target pixels (4..7, 2..4).
    canvas.copyRect(QRect(4, 2, 4, 3), source, QRect(0, 0, 2, 1));
    const QImage &image = canvas.image();
    for (int y = 2; y < 5; ++y) {
        EXPECT_EQ(image.pixel(4, y), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(5, y), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(6, y), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(7, y), qRgb(0, 0, 255));
    }
    // First column right of the target (4 + 4 = 8) and first row below it (2 + 3 = 5) must be
    // untouched.
    EXPECT_EQ(image.pixel(8, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 5), qRgb(0, 0, 0));
}

TEST(Canvas, EmptyCopyChangesNothingAndChangesAreClippedToTheImage) {
    QList<QRect> changes;
    Canvas canvas([&](const QRect &rect) { changes << rect; });
    canvas.resize({20, 20});
    changes.clear();
    QImage source(2, 2, QImage::Format_RGB32);
    source.fill(Qt::red);
    canvas.copyRect(QRect(4, 2, 0, 3), source, QRect(0, 0, 0, 2));
    EXPECT_TRUE(changes.isEmpty());
    canvas.fillRect(QRect(15, 15, 10, 10), Qt::red);
    ASSERT_EQ(changes.size(), 1);
    // The fill covers 15 to 24 in both directions; the image ends at 19, which leaves 5 x 5.
    EXPECT_EQ(changes.front(), QRect(15, 15, 5, 5));
}

} // namespace
