/*
 * Watches the drag events of one registered widget, scrolls it while a drag rests near an edge,
 * and passes dropped local paths to a handler. setTarget puts the event filter on the widget that
 * receives the events, and eventFilter answers them. Enter and move events lead to dragMoved,
 * which sets the two scroll directions that the timer's ticks read. A drag that leaves, drops or
 * is refused clears them again.
 */
#include "widgets/FileDropTarget.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include "widgets/ErrorGuard.h"

namespace {

const QString UriListType = QStringLiteral("text/uri-list");

// A file: URL names a file of this machine when it has no host, "localhost" or
// this machine's own name (RFC 8089).
bool isLocal(const QUrl &url) {
    if (!url.isLocalFile())
        return false;
    const QString host = url.host();
    return host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// -1 within `margin` of the start of 0..length, +1 within it of the end, else 0.
int edgeOf(int position, int length, int margin) {
    if (position < margin)
        return -1;
    // With length 200 and margin 16, positions 0 to 15 give -1 and 184 upward give 1. The start is
    // tested first, so it wins where a short length makes the two zones overlap.
    if (position >= length - margin)
        return 1;
    return 0;
}

} // namespace

FileDropTarget::FileDropTarget(QObject *parent) : QObject(parent), m_scrollTimer(new QTimer(this)) {
    m_scrollTimer->setInterval(ScrollIntervalMs);
    m_scrollTimer->setTimerType(Qt::PreciseTimer);
    connect(m_scrollTimer, &QTimer::timeout, this, &FileDropTarget::scrollOneLine);
}

FileDropTarget::~FileDropTarget() {
    // The timer is a child object, deleted only later by the QObject destructor, so setTarget can
    // still stop it here.
    setTarget(nullptr);
}

void FileDropTarget::setTarget(QWidget *control) {
    // receiver() works from m_control, so the old widget must be released before m_control
    // changes. A control destroyed meanwhile reads as null and is skipped.
    if (QWidget *old = receiver()) {
        old->removeEventFilter(this);
        old->setAcceptDrops(false);
    }
    stopScrolling();
    m_control = control;
    if (QWidget *now = receiver()) {
        now->setAcceptDrops(true);
        now->installEventFilter(this);
    }
}

QWidget *FileDropTarget::receiver() const {
    if (auto *area = qobject_cast<QAbstractScrollArea *>(m_control.data()))
        return area->viewport();
    return m_control;
}

QStringList FileDropTarget::localFiles(const QByteArray &uriList) {
    QStringList paths;
    for (const QByteArray &line : uriList.split('\n')) {
        // Trimming also removes the carriage return left when lines end in CR LF.
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(uri);
        if (url.isValid() && isLocal(url)) {
            QUrl path = url;
            path.setHost(QString());
            paths << path.toLocalFile();
        }
    }
    return paths;
}

bool FileDropTarget::acceptable(QDropEvent *event) const {
    return event->mimeData() && event->mimeData()->hasFormat(UriListType) &&
           event->possibleActions().testFlag(Qt::CopyAction);
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event) {
    if (watched != receiver())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!acceptable(drag)) {
            drag->ignore();
            stopScrolling();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        dragMoved(drag->position().toPoint());
        return true;
    }
    case QEvent::DragLeave:
        stopScrolling();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        stopScrolling();
        if (!acceptable(drop)) {
            drop->ignore();
            return true;
        }
        const QStringList paths = localFiles(drop->mimeData()->data(UriListType));
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (m_onDrop) {
            // The paths are captured by value because the event's data need not outlive this call.
            // The queued call is dropped if this object is destroyed first, and it uses the
            // handler set at the time it runs.
            QMetaObject::invokeMethod(
                this, [this, paths] { guarded(errorBox(), [&] { m_onDrop(paths); }); },
                Qt::QueuedConnection);
        }
        return true;
    }
    default:
        return false;
    }
}

void FileDropTarget::dragMoved(QPoint position) {
    if (!qobject_cast<QAbstractScrollArea *>(m_control.data()))
        return;
    const QWidget *area = receiver();
    const int margin = m_control->fontMetrics().height();
    m_scrollX = edgeOf(position.x(), area->width(), margin);
    m_scrollY = edgeOf(position.y(), area->height(), margin);
    // A running timer is not started again: that would restart its interval, and frequent move
    // events could keep putting off the next tick.
    if (m_scrollX == 0 && m_scrollY == 0)
        stopScrolling();
    else if (!m_scrollTimer->isActive())
        m_scrollTimer->start();
}

void FileDropTarget::stopScrolling() {
    m_scrollTimer->stop();
    m_scrollX = m_scrollY = 0;
}

void FileDropTarget::scrollOneLine() {
    auto *area = qobject_cast<QAbstractScrollArea *>(m_control.data());
    if (!area) {
        stopScrolling();
        return;
    }
    const auto step = [](QScrollBar *bar, int direction) {
        if (direction != 0)
            bar->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub
                                             : QAbstractSlider::SliderSingleStepAdd);
    };
    step(area->horizontalScrollBar(), m_scrollX);
    step(area->verticalScrollBar(), m_scrollY);
}
