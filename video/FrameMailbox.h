#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <QSize>

// Hands decoded pictures from the streaming thread to the GUI thread. Only the
// newest frame is kept: a slow GUI skips frames instead of queueing them.
//
// The consumer states what it shows (the view): a part of the picture, in the
// pixels of the picture's display size, and the size it shows that part at.
// Producers make frames of exactly that, so the consumer draws them 1:1.
class FrameMailbox : public QObject {
    Q_OBJECT
public:
    struct View {
        QRect source; // empty: the whole picture
        QSize size;   // empty: the picture's display size
        bool operator==(const View &) const = default;
    };
    struct Frame {
        QImage image;
        QRect source; // the part of the picture it shows; empty: the whole picture
    };

    using QObject::QObject;

    // Any thread. Replaces the held frame (shared, not copied) and wakes the GUI
    // thread once for any number of posts it has not handled yet.
    void post(const QImage &image, const QRect &source = QRect());
    // GUI thread. The newest frame posted; null after reset().
    QImage latest() const;
    Frame latestFrame() const;
    // GUI thread. Drops the held frame.
    void reset();

    // GUI thread. A change is announced by viewChanged(), so that a producer can
    // remake the frame on show (a paused picture after a resize or zoom).
    void setView(const View &view);
    // Any thread.
    View view() const;

signals:
    // GUI thread, after one or more post() calls.
    void frameArrived();
    // GUI thread, after setView() changed the view.
    void viewChanged();

private:
    mutable QMutex m_mutex;
    Frame m_frame;
    View m_view;
    bool m_notifyPending = false;
};
