#include "video/FrameMailbox.h"

#include <QMetaObject>
#include <QMutexLocker>

void FrameMailbox::post(const QImage &image, const QRect &source) {
    {
        QMutexLocker lock(&m_mutex);
        m_frame = {image, source};
        if (m_notifyPending)
            return;
        m_notifyPending = true;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                QMutexLocker lock(&m_mutex);
                m_notifyPending = false;
            }
            emit frameArrived();
        },
        Qt::QueuedConnection);
}

QImage FrameMailbox::latest() const {
    QMutexLocker lock(&m_mutex);
    return m_frame.image;
}

FrameMailbox::Frame FrameMailbox::latestFrame() const {
    QMutexLocker lock(&m_mutex);
    return m_frame;
}

void FrameMailbox::reset() {
    QMutexLocker lock(&m_mutex);
    m_frame = {};
}

void FrameMailbox::setView(const View &view) {
    {
        QMutexLocker lock(&m_mutex);
        if (view == m_view)
            return;
        m_view = view;
    }
    emit viewChanged();
}

FrameMailbox::View FrameMailbox::view() const {
    QMutexLocker lock(&m_mutex);
    return m_view;
}
