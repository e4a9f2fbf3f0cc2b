#include "widgets/SeekBar.h"

#include <cmath>

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolTip>

#include "media/MediaGraph.h"
#include "widgets/ErrorGuard.h"

SeekBar::SeekBar(QWidget *parent) : QSlider(Qt::Horizontal, parent), m_timer(new QTimer(this)) {
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setRange(0, 0);
    setMouseTracking(true); // for pointerHovered()
    m_timer->setInterval(1000);
    connectGuarded(m_timer, &QTimer::timeout, this, [this] { refresh(); });
}

void SeekBar::setFilterGraph(MediaGraph *graph) {
    m_graph = graph;
    connect(graph, &MediaGraph::stateChanged, this, &SeekBar::graphStateChanged);
}

void SeekBar::graphStateChanged(MediaGraph::State state) {
    if (state == MediaGraph::Running) {
        m_timer->start();
    } else {
        m_timer->stop();
        // Stopped (rewound), paused, or a file opened or cleared: show where it stands.
        refresh();
    }
}

void SeekBar::refresh() {
    if (!m_graph || m_leftButtonDown)
        return;
    RefTime duration = 0;
    RefTime current = 0;
    if (!m_graph->stopPosition(duration) || !m_graph->currentPosition(current))
        duration = current = 0;
    // Milliseconds divided by the one-second refresh interval.
    const int max = static_cast<int>(duration / 10'000 / 1000);
    const int pos = static_cast<int>(current / 10'000 / 1000);
    m_duration = duration;
    const bool rangeCame = maximum() <= 0 && max > 0;
    {
        const QSignalBlocker block(this);
        setRange(0, max);
        setValue(pos);
    }
    if (rangeCame && underMouse())
        hoverAt(mapFromGlobal(QCursor::pos()).x());
}

void SeekBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_leftButtonDown = true;
        // Jump to the clicked place, as a track bar does, instead of paging.
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(),
                                                 static_cast<int>(event->position().x()), width()));
    }
    QSlider::mousePressEvent(event);
}

void SeekBar::mouseReleaseEvent(QMouseEvent *event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_leftButtonDown = false;
    guarded(errorBox(), [this] {
        RefTime duration = 0;
        // With a maximum of 0 (media shorter than a second) there is nothing to seek to.
        if (!m_graph || maximum() <= 0 || !m_graph->stopPosition(duration))
            return;
        m_graph->setPositions(duration * value() / maximum());
    });
}

void SeekBar::mouseMoveEvent(QMouseEvent *event) {
    QSlider::mouseMoveEvent(event);
    // The duration the bar's range was made from: asking the graph on every
    // move would query every element of it.
    if (maximum() > 0)
        hoverAt(static_cast<int>(event->position().x()));
}

void SeekBar::hoverAt(int x) {
    // The place a press there jumps to, as the release then seeks.
    const int value = QStyle::sliderValueFromPosition(minimum(), maximum(), x, width());
    emit pointerHovered(m_duration * value / maximum(), x);
}

namespace {

constexpr int tickWidth = 7;
constexpr int tickHeight = 5;

} // namespace

void SeekBar::setMarks(std::int64_t duration, const QList<Mark> &marks) {
    if (duration == m_markDuration && marks == m_marks)
        return;
    m_markDuration = duration;
    m_marks = marks;
    update();
}

int SeekBar::markX(int index) const {
    return xOf(m_marks.at(index).position);
}

int SeekBar::xOf(std::int64_t position) const {
    if (m_markDuration <= 0 || position < 0 || position > m_markDuration)
        return -1;
    // The thumb's centre travels the groove less half a thumb at either end.
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    // Rounded as the style places the thumb; x is the thumb's middle pixel.
    const auto offset = static_cast<int>(
        std::lround(span * (static_cast<double>(position) / static_cast<double>(m_markDuration))));
    return groove.left() + offset + handle.width() / 2;
}

QRect SeekBar::markRect(int index) const {
    const int x = markX(index);
    if (x < 0)
        return {};
    return QRect(x - tickWidth / 2 - 1, 0, tickWidth + 2, tickHeight + 2);
}

void SeekBar::setChapterMarks(const QList<Mark> &chapters) {
    if (chapters == m_chapterMarks)
        return;
    m_chapterMarks = chapters;
    update();
}

void SeekBar::setSpan(std::int64_t start, std::int64_t end) {
    m_spanStart = start;
    m_spanEnd = end;
    update();
}

QRect SeekBar::chapterRect(int index) const {
    const int x = xOf(m_chapterMarks.at(index).position);
    if (x < 0)
        return {};
    return QRect(x - tickWidth / 2 - 1, height() - tickHeight - 2, tickWidth + 2, tickHeight + 2);
}

void SeekBar::paintEvent(QPaintEvent *event) {
    if (m_spanEnd > m_spanStart) {
        // Beneath the thumb: the looped span of the track.
        const int left = xOf(m_spanStart);
        const int right = xOf(std::min(m_spanEnd, m_markDuration));
        if (left >= 0 && right >= left) {
            QPainter span(this);
            span.fillRect(QRect(left, tickHeight, right - left + 1, height() - 2 * tickHeight),
                          QColor(255, 200, 0, 140));
        }
    }
    QSlider::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_chapterMarks.size(); ++i) {
        const int x = xOf(m_chapterMarks.at(i).position);
        if (x < 0)
            continue;
        painter.setBrush(m_chapterMarks.at(i).colour);
        // A small triangle pointing up at the track from below.
        const double bottom = height();
        const QPointF corners[] = {{x - tickWidth / 2.0, bottom},
                                   {x + tickWidth / 2.0, bottom},
                                   {static_cast<double>(x), bottom - tickHeight}};
        painter.drawPolygon(corners, 3);
    }
    for (int i = 0; i < m_marks.size(); ++i) {
        const int x = markX(i);
        if (x < 0)
            continue;
        painter.setBrush(m_marks.at(i).colour);
        // A small triangle pointing down at the track.
        const QPointF corners[] = {{x - tickWidth / 2.0, 0.0},
                                   {x + tickWidth / 2.0, 0.0},
                                   {static_cast<double>(x), static_cast<double>(tickHeight)}};
        painter.drawPolygon(corners, 3);
    }
}

bool SeekBar::event(QEvent *event) {
    if (event->type() == QEvent::Leave)
        emit pointerLeft();
    if (event->type() != QEvent::ToolTip)
        return QSlider::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    for (int i = 0; i < m_marks.size(); ++i) {
        if (markRect(i).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), m_marks.at(i).text, this, markRect(i));
            return true;
        }
    }
    for (int i = 0; i < m_chapterMarks.size(); ++i) {
        if (chapterRect(i).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), m_chapterMarks.at(i).text, this, chapterRect(i));
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}
