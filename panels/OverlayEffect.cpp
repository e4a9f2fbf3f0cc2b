/*
 * Renders the source widget to a pixmap, makes the pixels in the colour key transparent and paints
 * the result. Without a valid key the content is drawn unchanged.
 */
#include "panels/OverlayEffect.h"

#include <QPainter>

#include "widgets/VideoWindow.h"

OverlayEffect::OverlayEffect(QObject *parent, VideoWindow &video)
    : QGraphicsEffect(parent), m_video(video) {}

void OverlayEffect::draw(QPainter *painter) {
    QPoint offset;
    const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    const QColor key = m_video.colorKey();
    if (content.isNull() || !key.isValid()) {
        painter->drawPixmap(offset, content);
        return;
    }
    const QRgb keyRgb = key.rgb() & RGB_MASK;
    // The pixel scan is repeated only when the content or the key has changed.
    if (m_cleared.isNull() || content.cacheKey() != m_contentKey || keyRgb != m_keyRgb) {
        // In this format an opaque pixel keeps its plain colour values and 0 is fully transparent;
        // blended pixels that miss the exact key stay visible.
        QImage image = content.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) == 255 && (line[x] & RGB_MASK) == keyRgb)
                    line[x] = 0;
        }
        m_cleared = image;
        m_contentKey = content.cacheKey();
        m_keyRgb = keyRgb;
    }
    painter->drawImage(offset, m_cleared);
}
