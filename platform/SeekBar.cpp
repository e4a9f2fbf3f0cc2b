#include "platform/SeekBar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

#include "platform/ErrorGuard.h"
#include "platform/MediaGraph.h"

SeekBar::SeekBar(QWidget *parent) : QSlider(Qt::Horizontal, parent), m_timer(new QTimer(this)) {
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setRange(0, 0);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { guarded([this] { refresh(); }); });
}

void SeekBar::setFilterGraph(MediaGraph *graph) {
    m_graph = graph;
    connect(graph, &MediaGraph::stateChanged, this, &SeekBar::graphStateChanged);
}

void SeekBar::graphStateChanged(int state) {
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
    const QSignalBlocker block(this);
    setRange(0, max);
    setValue(pos);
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
    guarded([this] {
        RefTime duration = 0;
        // With a maximum of 0 (media shorter than a second) there is nothing to seek to.
        if (!m_graph || maximum() <= 0 || !m_graph->stopPosition(duration))
            return;
        m_graph->setPositions(duration * value() / maximum());
    });
}
