#include "widgets/SeekPreviewer.h"

#include <utility>

#include "media/PreviewSource.h"

SeekPreviewer::SeekPreviewer(PreviewSource *source, std::chrono::milliseconds idle, QObject *parent)
    : QObject(parent), m_source(source), m_cache(kCacheBytes / 1024) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(idle);
    connect(&m_idle, &QTimer::timeout, this, &SeekPreviewer::idleTimeout);
    if (m_source)
        connect(m_source, &PreviewSource::pictureReady, this, &SeekPreviewer::pictureReady);
}

void SeekPreviewer::setMedia(const QString &path, bool hasVideo) {
    if (path == m_path && hasVideo == m_hasVideo)
        return;
    m_path = path;
    m_hasVideo = hasVideo;
    m_cache.clear();
    m_shown = QImage();
    m_inFlight.reset();
    m_next.reset();
    m_idle.stop();
    if (m_source)
        m_source->release();
}

void SeekPreviewer::hover(RefTime position) {
    m_hovered = position;
    if (!m_source || !m_hasVideo || m_path.isEmpty()) {
        emit previewChanged(position, {}, true);
        return;
    }
    if (const QImage *cached = m_cache.object(position)) {
        m_next.reset();
        m_shown = *cached;
        emit previewChanged(position, m_shown, true);
        return;
    }
    emit previewChanged(position, m_shown, false);
    if (position == m_inFlight)
        m_next.reset();
    else if (m_inFlight)
        m_next = position;
    else
        send(position);
}

void SeekPreviewer::leave() {
    m_hovered.reset();
    m_next.reset();
}

void SeekPreviewer::send(RefTime position) {
    m_inFlight = position;
    m_idle.start();
    m_source->request(m_path, position);
}

void SeekPreviewer::pictureReady(const QString &path, RefTime position, const QImage &picture) {
    if (path != m_path || position != m_inFlight)
        return; // an answer for a file no longer loaded
    m_inFlight.reset();
    m_idle.start();
    m_cache.insert(position, new QImage(picture),
                   static_cast<int>(picture.sizeInBytes() / 1024) + 1);
    if (m_hovered == position) {
        m_shown = picture;
        emit previewChanged(position, picture, true);
    }
    // Hovered after this request went out, so not in the cache.
    if (const std::optional<RefTime> next = std::exchange(m_next, std::nullopt))
        send(*next);
}

void SeekPreviewer::idleTimeout() {
    // A slow picture is not given up: its answer starts the wait again.
    if (!m_inFlight)
        m_source->release();
}
