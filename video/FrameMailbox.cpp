/*
 * Keeps one frame and one view under a mutex. Both kinds of post end in the same replacement step,
 * which queues at most one wake-up to the object's own thread; there the consumer fetches whatever
 * frame is newest by then. Signals are emitted and pictures converted after the lock is released,
 * so a slot may call back in without a deadlock.
 */
#include "video/FrameMailbox.h"

#include <utility>

#include <QMetaObject>
#include <QMutexLocker>

void FrameMailbox::post(const QImage &image, const QRect &source) {
    replace({image, source, nullptr});
}

void FrameMailbox::post(std::shared_ptr<const UnconvertedPicture> picture) {
    replace({QImage(), QRect(), std::move(picture)});
}

void FrameMailbox::replace(Frame frame) {
    {
        QMutexLocker lock(&m_mutex);
        m_frame = std::move(frame);
        if (m_notifyPending)
            return;
        // Stays set until the queued call below runs: three posts before that give one
        // frameArrived(), and the consumer finds the third frame.
        m_notifyPending = true;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                QMutexLocker lock(&m_mutex);
                // Cleared before the signal, so a post made while the slots run queues a wake-up
                // of its own.
                m_notifyPending = false;
            }
            emit frameArrived();
        },
        Qt::QueuedConnection);
}

QImage FrameMailbox::latest() const {
    Frame frame;
    View view;
    {
        QMutexLocker lock(&m_mutex);
        // The copy shares ownership, so the picture outlives a post() or reset() that comes during
        // the conversion.
        frame = m_frame;
        view = m_view;
    }
    if (!frame.picture)
        return frame.image;
    const QSize display = frame.picture->displaySize();
    const QSize shown = !view.size.isEmpty()    ? view.size
                        : view.source.isEmpty() ? display
                                                : view.source.size();
    QImage image(shown, QImage::Format_RGB32);
    if (image.isNull() || !frame.picture->convertInto(view.source, image))
        return {};
    return image;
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
