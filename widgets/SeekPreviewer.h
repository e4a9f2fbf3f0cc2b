#pragma once

#include <chrono>
#include <optional>

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include "core/RefTime.h"

class PreviewSource;

// What a seek bar's preview shows while the pointer moves over it, asked of a
// PreviewSource: one request in flight at most, and while it is, only the newest
// position hovered waits behind it (positions passed over in between are never
// decoded). The loaded file's pictures are kept in a small cache, so hovering a
// place again shows it at once. The source is released once nothing was hovered
// or answered for `idle`, so a pointer elsewhere costs no decoder and no thread.
// GUI thread only.
class SeekPreviewer : public QObject {
    Q_OBJECT
public:
    // `source` may be null: only times are shown. It must outlive the previewer.
    explicit SeekPreviewer(PreviewSource *source,
                           std::chrono::milliseconds idle = std::chrono::seconds(3),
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
    static constexpr int kCacheBytes = 4 << 20;

signals:
    // Show `position` with `picture`: its own picture when `current`, otherwise the
    // last one shown of this file while the right one is being made (null when
    // there is none to show: no video, none made yet, or none can be made).
    void previewChanged(RefTime position, const QImage &picture, bool current);

private:
    void pictureReady(const QString &path, RefTime position, const QImage &picture);
    void send(RefTime position);
    void idleTimeout();

    PreviewSource *const m_source;
    QTimer m_idle;
    QString m_path;
    bool m_hasVideo = false;
    QCache<RefTime, QImage> m_cache; // cost: kilobytes
    QImage m_shown;
    std::optional<RefTime> m_hovered;
    std::optional<RefTime> m_inFlight;
    std::optional<RefTime> m_next;
};
