#pragma once

#include <chrono>
#include <map>
#include <optional>

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include "core/RefTime.h"

class PreviewSource;

// The waits of a SeekPreviewer (see there).
struct SeekPreviewTiming {
    std::chrono::milliseconds idle{3000};
    std::chrono::milliseconds gap{1000}; // 0: the next request as soon as one is answered
    std::chrono::milliseconds rest{300};
};

// What a seek bar's preview shows while the pointer moves over it, asked of a
// PreviewSource: one request in flight at most, and while the pointer sweeps over
// the bar, a new one no sooner than `gap` after the last was sent, so a sweep
// decodes a few pictures a second whatever the pointer's speed. Once the pointer
// rests for `rest`, the place it rests on is asked for at once. Meanwhile only the
// newest position hovered waits (places passed over are never decoded). The loaded
// file's pictures are kept in a small cache, each for every time between its own
// (a key frame's) and the time it was asked for, so hovering near a place already
// made shows it at once without decoding. The source is released once nothing was
// hovered or answered for `idle`, so a pointer elsewhere costs no decoder and no
// thread. GUI thread only.
class SeekPreviewer : public QObject {
    Q_OBJECT
public:
    // `source` may be null: only times are shown. It must outlive the previewer.
    explicit SeekPreviewer(PreviewSource *source, SeekPreviewTiming timing = {},
                           QObject *parent = nullptr);

    // The file hovered positions belong to; without video only times are shown.
    // Another file drops the cache and releases the source.
    void setMedia(const QString &path, bool hasVideo);
    // The pointer is over `position` (100 ns units): previewChanged() follows at
    // once, and again when the picture comes.
    void hover(RefTime position);
    // The pointer left: nothing waits any more to be shown.
    void leave();

    // The cache's bound, in bytes of pictures.
    static constexpr qsizetype kCacheBytes = 4 << 20;

signals:
    // Show `position` with `picture`: its own picture when `current`, otherwise the
    // last one shown of this file while the right one is being made (null when
    // there is none to show: no video, none made yet, or none can be made).
    void previewChanged(RefTime position, const QImage &picture, bool current);

private:
    // A picture and the times it stands for: from the first time (the key in
    // m_spans) to `last`.
    struct Span {
        RefTime last;
        QImage picture;
        quint64 used; // m_uses at the last look, for dropping the longest unused
    };

    void pictureReady(const QString &path, RefTime position, const QImage &picture,
                      RefTime shownTime);
    const QImage *cached(RefTime position);
    void keep(RefTime first, RefTime last, const QImage &picture);
    void sendNext();
    void rested();
    void send(RefTime position);
    void idleTimeout();

    PreviewSource *const m_source;
    QTimer m_idle;
    QTimer m_gap;  // running while a sweep's next request has to wait
    QTimer m_rest; // running from each hover until the pointer counts as resting
    bool m_resting = false;
    QString m_path;
    bool m_hasVideo = false;
    std::map<RefTime, Span> m_spans;
    qsizetype m_spanBytes = 0;
    quint64 m_uses = 0;
    QImage m_shown;
    std::optional<RefTime> m_hovered;
    std::optional<RefTime> m_inFlight;
    std::optional<RefTime> m_next;
};
