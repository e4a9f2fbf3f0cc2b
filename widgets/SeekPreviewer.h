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

// What a seek bar's preview shows while the pointer moves over it, asked of a
// PreviewSource: one request in flight at most, and a new one no sooner than `gap`
// after the last was sent, so sweeping over the bar decodes a few pictures a second
// whatever the pointer's speed. Meanwhile only the newest position hovered waits
// (places passed over are never decoded); where the pointer comes to rest is
// always made. The loaded file's pictures are kept in a small cache, each for every
// time between its own (a key frame's) and the time it was asked for, so hovering
// near a place already made shows it at once without decoding. The source is
// released once nothing was hovered or answered for `idle`, so a pointer elsewhere
// costs no decoder and no thread. GUI thread only.
class SeekPreviewer : public QObject {
    Q_OBJECT
public:
    // `source` may be null: only times are shown. It must outlive the previewer.
    // A `gap` of 0 sends the next request as soon as the last is answered.
    explicit SeekPreviewer(PreviewSource *source,
                           std::chrono::milliseconds idle = std::chrono::seconds(3),
                           std::chrono::milliseconds gap = kRequestGap, QObject *parent = nullptr);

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
    // At most four pictures a second are asked for while the pointer moves.
    static constexpr std::chrono::milliseconds kRequestGap{250};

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
    void send(RefTime position);
    void idleTimeout();

    PreviewSource *const m_source;
    QTimer m_idle;
    QTimer m_gap; // running while the next request has to wait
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
