#include "panels/OverlayEffect.h"

#include <QPainter>
#include <QWidget>

#include "widgets/VideoWindow.h"

OverlayEffect::OverlayEffect(QWidget *target, VideoWindow &video)
    : QGraphicsEffect(target), m_target(target), m_video(video) {}

void OverlayEffect::draw(QPainter *painter) {
    QPoint offset;
    const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    const QColor key = m_video.colorKey();
    if (content.isNull() || !key.isValid()) {
        painter->drawPixmap(offset, content);
        return;
    }
    QImage image = content.toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb keyRgb = key.rgb() & RGB_MASK;
    QImage video; // fetched only when a key pixel turns up
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & RGB_MASK) != keyRgb)
                continue;
            if (video.isNull()) {
                const QRect screen(m_target->mapToGlobal(offset),
                                   image.deviceIndependentSize().toSize());
                video = m_video.overlayAt(screen)
                            .scaled(image.size())
                            .convertToFormat(QImage::Format_RGB32);
            }
            line[x] = reinterpret_cast<const QRgb *>(video.constScanLine(y))[x];
        }
    }
    painter->drawImage(offset, image);
}
