#pragma once

#include <memory>

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <QSize>

// A decoded picture handed over before conversion, so that the GUI thread
// converts it once, straight into the pixels that show it (a window's buffer),
// instead of into an image that is then copied there.
class UnconvertedPicture {
public:
    virtual ~UnconvertedPicture() = default;
    // The size the whole picture is meant to be seen at (square pixels).
    virtual QSize displaySize() const = 0;
    // Writes the part `source` (in display pixels; empty: the whole picture)
    // scaled to the size of `out` into `out` (see FrameConverter::convertInto).
    // False, with `out` untouched, when the picture cannot be read.
    virtual bool convertInto(const QRect &source, QImage &out) const = 0;
};

// Hands decoded pictures from the streaming thread to the GUI thread. Only the
// newest frame is kept: a slow GUI skips frames instead of queueing them.
//
// The consumer states what it shows (the view): a part of the picture, in the
// pixels of the picture's display size, and the size it shows that part at.
// Producers make frames of exactly that, so the consumer draws them 1:1, or
// post unconverted pictures that the consumer converts for its view itself.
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
        // Instead of the image: the picture, converted when it is shown.
        std::shared_ptr<const UnconvertedPicture> picture;
    };

    using QObject::QObject;

    // Any thread. Replaces the held frame (shared, not copied) and wakes the GUI
    // thread once for any number of posts it has not handled yet.
    void post(const QImage &image, const QRect &source = QRect());
    void post(std::shared_ptr<const UnconvertedPicture> picture);
    // GUI thread. The newest frame posted, an unconverted one converted for the
    // view; null after reset().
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
    void replace(Frame frame);

    mutable QMutex m_mutex;
    Frame m_frame;
    View m_view;
    bool m_notifyPending = false;
};
