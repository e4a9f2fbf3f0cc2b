/*
 * Holds the newest picture in one mutex-protected slot and lets a burst of posts share a single
 * queued wake-up of the receiver.
 */
#include "platform/FrameMailbox.h"

#include <QMetaObject>
#include <QMutexLocker>

void FrameMailbox::post(const QImage &frame) {
    {
        QMutexLocker lock(&m_mutex);
        m_frame = frame;
        if (m_notifyPending)
            return;
        m_notifyPending = true;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                QMutexLocker lock(&m_mutex);
                // Cleared before the signal goes out, so a post made while the slots run queues
                // another wake-up instead of going unnoticed.
                m_notifyPending = false;
            }
            emit frameArrived();
        },
        Qt::QueuedConnection);
}

QImage FrameMailbox::latest() const {
    QMutexLocker lock(&m_mutex);
    return m_frame;
}

void FrameMailbox::reset() {
    QMutexLocker lock(&m_mutex);
    m_frame = QImage();
}

void FrameMailbox::setTargetSize(QSize size) {
    QMutexLocker lock(&m_mutex);
    m_targetSize = size;
}

QSize FrameMailbox::targetSize() const {
    QMutexLocker lock(&m_mutex);
    return m_targetSize;
}
