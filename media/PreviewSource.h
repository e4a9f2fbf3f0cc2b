#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "core/RefTime.h"

// Small pictures of a media file at chosen times, made apart from playback (for a
// seek bar's preview). The source answers requests one at a time; the caller keeps
// at most one in flight. Every method is called on the GUI thread and returns at once.
class PreviewSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts making the picture of `path` at `position` (100 ns units) or at a picture
    // near it that can be shown without decoding from afar (a key frame); answered
    // by pictureReady(). A request for another file than the last one starts afresh.
    virtual void request(const QString &path, RefTime position) = 0;
    // Frees everything the source holds for making pictures (decoders, threads,
    // buffers). A request in flight is dropped and never answered; the next request
    // starts afresh.
    virtual void release() = 0;

signals:
    // On the GUI thread, once per request not dropped: the picture, or a null image
    // when none can be made (no video, a damaged file, a time past the end).
    // `shownTime` is the time of the picture itself (the key frame's; `position`
    // when unknown): every time between the two has the same picture.
    void pictureReady(const QString &path, RefTime position, const QImage &picture,
                      RefTime shownTime);
};
