#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>

// Hands decoded pictures from the streaming thread to the GUI thread. Only the
// newest frame is kept: a slow GUI skips frames instead of queueing them.
class FrameMailbox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Any thread. Replaces the held frame (shared, not copied) and wakes the GUI
    // thread once for any number of posts it has not handled yet.
    void post(const QImage &frame);
    // GUI thread. The newest frame posted; null after reset().
    QImage latest() const;
    // GUI thread. Drops the held frame.
    void reset();

    // The size the consumer shows frames at; producers may scale to it before
    // posting. Any thread.
    void setTargetSize(QSize size);
    QSize targetSize() const;

signals:
    // GUI thread, after one or more post() calls.
    void frameArrived();

private:
    mutable QMutex m_mutex;
    QImage m_frame;
    QSize m_targetSize;
    bool m_notifyPending = false;
};
