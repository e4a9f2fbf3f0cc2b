#include "panels/PanelSurface.h"

#include <QPainter>

#include "panels/PanelGeometry.h"

PanelSurface::PanelSurface(const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color) {}

void PanelSurface::setColor(const QColor &color) {
    m_color = color;
    update();
}

void PanelSurface::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    const PanelGeometry::RoundRect border = PanelGeometry::borderOf(size());
    painter.setPen(QPen(QColor(0, 255, 0), PanelGeometry::BorderPenWidth));
    painter.setBrush(m_color);
    // The pen is centred on the outline; the outline runs through the middle of
    // the border's first and last pixel columns (rows), so the border ends flush
    // with the client edges as the rectangle's exclusive right and bottom ask.
    const qreal half = 0.5 * PanelGeometry::BorderPenWidth - 1;
    const qreal radius = 0.5 * border.cornerDiameter;
    painter.drawRoundedRect(QRectF(border.rect).adjusted(half, half, -half, -half), radius, radius);
}
