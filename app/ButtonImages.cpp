#include "app/ButtonImages.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace ButtonImages {
namespace {

constexpr int W = 16;
constexpr int H = 15;

void triangleRight(QPainter &p, int x) {
    p.drawPolygon(QPolygon({{x, 3}, {x + 5, 7}, {x, 11}}));
}
void triangleLeft(QPainter &p, int x) {
    p.drawPolygon(QPolygon({{x + 5, 3}, {x, 7}, {x + 5, 11}}));
}

// The picture drawn for a screen of `scale` device pixels per pixel, so that a HiDPI
// screen shows it sharp rather than enlarged.
QImage picture(int index, qreal scale) {
    QImage img(qRound(W * scale), qRound(H * scale), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    switch (index) {
    case 0: // skip to start
        p.fillRect(2, 3, 2, 9, Qt::black);
        triangleLeft(p, 4);
        triangleLeft(p, 9);
        break;
    case 1: // rewind
        triangleLeft(p, 3);
        triangleLeft(p, 8);
        break;
    case 2: // pause
        p.fillRect(4, 3, 3, 9, Qt::black);
        p.fillRect(9, 3, 3, 9, Qt::black);
        break;
    case 3: // play
        p.drawPolygon(QPolygon({{5, 2}, {11, 7}, {5, 12}}));
        break;
    case 4: // stop
        p.fillRect(4, 3, 8, 8, Qt::black);
        break;
    case 5: // fast forward
        triangleRight(p, 3);
        triangleRight(p, 8);
        break;
    case 6: // skip to end
        triangleRight(p, 2);
        triangleRight(p, 7);
        p.fillRect(12, 3, 2, 9, Qt::black);
        break;
    case 7: // list
        for (int y = 3; y <= 11; y += 2)
            p.drawLine(3, y, 12, y);
        break;
    case 8: // monitor
        p.setBrush(Qt::NoBrush);
        p.drawRect(2, 2, 11, 8);
        p.fillRect(4, 4, 8, 5, QColor(0, 0, 128));
        p.drawLine(7, 11, 8, 11);
        p.drawLine(4, 12, 11, 12);
        break;
    case 9: // step
        for (int x = 1; x < 8; x += 2)
            p.drawPoint(x, 7);
        triangleRight(p, 8);
        p.fillRect(13, 3, 2, 9, Qt::black);
        break;
    case 10: // picture adjustment: grey percent sign and a small sun
        p.setPen(Qt::gray);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(2, 6, 3, 3);
        p.drawEllipse(8, 10, 3, 3);
        p.drawLine(3, 13, 10, 5);
        p.setPen(QColor(255, 200, 0));
        p.setBrush(QColor(255, 220, 0));
        p.drawEllipse(11, 1, 3, 3);
        break;
    case 11: // open folder
        p.setPen(QColor(128, 96, 0));
        p.setBrush(QColor(255, 220, 64));
        p.drawPolygon(QPolygon({{1, 4}, {5, 4}, {6, 5}, {12, 5}, {12, 12}, {1, 12}}));
        p.setBrush(QColor(255, 240, 128));
        p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {12, 12}, {1, 12}}));
        break;
    case 12: // blue minus
        p.fillRect(3, 6, 10, 3, QColor(0, 0, 255));
        break;
    case 13: // blue plus
        p.fillRect(3, 6, 10, 3, QColor(0, 0, 255));
        p.fillRect(7, 2, 3, 11, QColor(0, 0, 255));
        break;
    default:
        break;
    }
    return img;
}

} // namespace

QIcon icon(int index) {
    if (index < 0 || index >= Count)
        return {};
    QIcon icon;
    // The common desktop scales; Qt takes the nearest for others.
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0})
        icon.addPixmap(QPixmap::fromImage(picture(index, scale)));
    return icon;
}

QImage volumeMeter(int index, const QColor &background) {
    QImage img(104, 23, QImage::Format_RGB32);
    img.fill(background.isValid() ? background : QColor(Qt::black));
    const QColor bar = index == 0 ? QColor(0, 128, 0) : QColor(0, 255, 0);
    // Bar k is 3 pixels wide from x = 5k, k + 1 pixels high, standing on row 21;
    // column 0 belongs to the transparent border.
    for (int k = 0; k <= 20; ++k) {
        const int left = std::max(1, 5 * k);
        const int right = 5 * k + 2;
        for (int x = left; x <= right; ++x)
            for (int y = 21 - k; y <= 21; ++y)
                img.setPixelColor(x, y, bar);
    }
    return img;
}

} // namespace ButtonImages
