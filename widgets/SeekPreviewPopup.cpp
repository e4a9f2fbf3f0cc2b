#include "widgets/SeekPreviewPopup.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QPainter>

namespace {

constexpr int kBorder = 1;
constexpr int kTextMargin = 4;
// Between the popup and the pointer's row, so it never lies under the pointer.
constexpr int kGap = 4;
// Pictures less than this far apart count as arriving (10 a second and more);
// a change waits no longer than this for the next one.
constexpr int kPictureGapMs = 100;

} // namespace

SeekPreviewPopup::SeekPreviewPopup(QWidget *parent) : QWidget(parent) {
    // Left see-through for Qt, although it paints every pixel: an opaque child
    // would cut its rectangle out of the video's repaints.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_noPicture.setSingleShot(true);
    m_noPicture.setInterval(kPictureGapMs);
    connect(&m_noPicture, &QTimer::timeout, this, &SeekPreviewPopup::apply);
}

void SeekPreviewPopup::showPreview(const QImage &picture, const QString &time) {
    // Most pointer moves only move the popup: the picture and the time stay.
    m_contentChanged =
        m_contentChanged || picture.cacheKey() != m_picture.cacheKey() || time != m_time;
    m_picture = picture;
    m_time = time;
    const bool picturesArrive =
        m_sinceLastPicture.isValid() && m_sinceLastPicture.elapsed() < kPictureGapMs;
    if (!picturesArrive) {
        apply();
        return;
    }
    if (!m_noPicture.isActive())
        m_noPicture.start();
}

void SeekPreviewPopup::dismiss() {
    m_noPicture.stop();
    hide();
}

void SeekPreviewPopup::pictureArrived() {
    m_sinceLastPicture.start();
    if (m_noPicture.isActive()) // a change waits
        apply();
}

void SeekPreviewPopup::apply() {
    m_noPicture.stop();
    const int textWidth = timeWidth(m_time) + 2 * kTextMargin;
    const int textHeight = fontMetrics().height() + kTextMargin;
    const QSize size(std::max(m_picture.width(), textWidth) + 2 * kBorder,
                     m_picture.height() + textHeight + 2 * kBorder);
    QRect frame(QPoint(m_anchor.x() - size.width() / 2, m_anchor.y() - kGap - size.height()), size);
    const QRect area = parentWidget()->rect();
    frame.moveLeft(std::clamp(frame.left(), area.left(),
                              std::max(area.left(), area.right() + 1 - size.width())));
    frame.moveTop(std::max(frame.top(), area.top()));
    setGeometry(frame);
    if (std::exchange(m_contentChanged, false))
        update();
    if (!isVisible()) {
        raise();
        show();
    }
}

// Measuring text costs more than the rest of a pointer move, and every move
// shows another time: each shape of time is measured once, with eights for its
// digits. So the popup also keeps its width while the digits change.
int SeekPreviewPopup::timeWidth(const QString &time) {
    QString shape = time;
    for (QChar &c : shape)
        if (c.isDigit())
            c = u'8';
    auto width = m_timeWidths.constFind(shape);
    if (width == m_timeWidths.constEnd()) {
        const QFontMetrics metrics = fontMetrics();
        width = m_timeWidths.insert(
            shape, std::max(metrics.horizontalAdvance(shape), metrics.horizontalAdvance(time)));
    }
    return *width;
}

void SeekPreviewPopup::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        m_timeWidths.clear();
    QWidget::changeEvent(event);
}

void SeekPreviewPopup::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inside = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    if (!m_picture.isNull())
        painter.drawImage(
            QPoint(inside.left() + (inside.width() - m_picture.width()) / 2, inside.top()),
            m_picture);
    painter.setPen(Qt::white);
    painter.drawText(inside.adjusted(0, m_picture.height(), 0, 0), Qt::AlignCenter, m_time);
}
