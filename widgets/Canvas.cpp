/*
 * Draws text, image parts and filled rectangles into one RGB32 image and reports each changed
 * rectangle, cut to the image, to the callback given at construction. While the image is null,
 * drawing calls do nothing. A resize replaces the image with a black one, so earlier contents have
 * to be drawn again. Painters are closed before the callback runs, so it finds the image with no
 * painter active.
 */
#include "widgets/Canvas.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {
// 96 dots per inch are 96 / 0.0254 = 3779.5 per metre, rounded up; a 12 point font then measures
// 16 pixels.
constexpr int dotsPerMeter96 = 3780;
} // namespace

Canvas::Canvas(std::function<void(const QRect &)> changed) : m_changed(std::move(changed)) {}

void Canvas::textOut(int x, int y, const QString &text) {
    if (m_image.isNull() || text.isEmpty())
        return;
    QFont font(m_font.name);
    font.setPointSize(std::max(1, m_font.pointSize));
    font.setBold(m_font.bold);
    // Blended glyph edges would be neither the key nor the text colour.
    font.setStyleStrategy(QFont::NoAntialias);

    QPainter painter(&m_image);
    painter.setFont(font);
    // Metrics come from the painter so that they follow the image's resolution, not the screen's.
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect cell(x, y, metrics.horizontalAdvance(text), metrics.height());
    if (m_brushColor.isValid())
        painter.fillRect(cell, m_brushColor);
    painter.setPen(m_font.color);
    // Drawing at a point places the baseline there, so the ascent is added to make y the top of
    // the cell.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    painter.end();
    // Glyphs may overhang the advance (italic tails, negative bearings).
    notify(cell.united(metrics.boundingRect(text).translated(x, y + metrics.ascent())));
}

void Canvas::copyRect(const QRect &target, const QImage &source, const QRect &sourceRect) {
    if (m_image.isNull() || target.isEmpty() || sourceRect.isEmpty() || source.isNull())
        return;
    QPainter painter(&m_image);
    // Source pixels replace the old ones instead of being blended with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, source, sourceRect);
    painter.end();
    notify(target);
}

void Canvas::fillRect(const QRect &rect, const QColor &color) {
    const QRect clipped = rect & m_image.rect();
    if (clipped.isEmpty())
        return;
    const QRgb pixel = color.rgb();
    for (int row = clipped.top(); row <= clipped.bottom(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(row));
        // right() is the last column inside the rectangle, while std::fill wants the position
        // after it.
        std::fill(line + clipped.left(), line + clipped.right() + 1, pixel);
    }
    notify(clipped);
}

void Canvas::resize(QSize size) {
    m_image = QImage(size, QImage::Format_RGB32);
    // Point sizes mean the same pixels on every screen: the drawing routines
    // place their rows in fixed pixel steps.
    m_image.setDotsPerMeterX(dotsPerMeter96);
    m_image.setDotsPerMeterY(dotsPerMeter96);
    m_image.fill(Qt::black);
    notify(m_image.rect());
}

void Canvas::notify(const QRect &rect) {
    const QRect clipped = rect & m_image.rect();
    if (!clipped.isEmpty() && m_changed)
        m_changed(clipped);
}
