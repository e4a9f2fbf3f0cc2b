#include "widgets/SeekPreviewPopup.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kBorder = 1;
constexpr int kTextMargin = 4;
// Between the popup and the pointer's row, so it never lies under the pointer.
constexpr int kGap = 4;

} // namespace

SeekPreviewPopup::SeekPreviewPopup(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SeekPreviewPopup::showPreview(const QImage &picture, const QString &time) {
    const QPoint anchor = m_anchor;
    // Most pointer moves only move the popup: the picture and the time stay.
    const bool changed = picture.cacheKey() != m_picture.cacheKey() || time != m_time;
    m_picture = picture;
    m_time = time;
    const int textWidth = timeWidth(time) + 2 * kTextMargin;
    const int textHeight = fontMetrics().height() + kTextMargin;
    const QSize size(std::max(picture.width(), textWidth) + 2 * kBorder,
                     picture.height() + textHeight + 2 * kBorder);
    QRect frame(QPoint(anchor.x() - size.width() / 2, anchor.y() - kGap - size.height()), size);
    if (const QScreen *screen = QGuiApplication::screenAt(anchor)) {
        const QRect area = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), area.left(),
                                  std::max(area.left(), area.right() + 1 - size.width())));
        frame.moveTop(std::max(frame.top(), area.top()));
    }
    setGeometry(frame);
    if (changed)
        update();
    if (!isVisible())
        show();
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
