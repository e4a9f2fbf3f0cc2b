/*
 * Turns a stream of hovered times into a thinner stream of picture requests. hover() answers from
 * the cached spans when it can, otherwise sends the position or parks it in m_next. sendNext()
 * takes the parked position once an answer, the end of the gap or a rest allows it. pictureReady()
 * stores each accepted answer as a span and reports it if the hovered time lies within.
 */
#include "widgets/SeekPreviewer.h"

#include <algorithm>
#include <utility>

#include "media/PreviewSource.h"

SeekPreviewer::SeekPreviewer(PreviewSource *source, SeekPreviewTiming timing, QObject *parent)
    : QObject(parent), m_source(source) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(timing.idle);
    connect(&m_idle, &QTimer::timeout, this, &SeekPreviewer::idleTimeout);
    m_gap.setSingleShot(true);
    m_gap.setInterval(timing.gap);
    connect(&m_gap, &QTimer::timeout, this, &SeekPreviewer::sendNext);
    m_rest.setSingleShot(true);
    m_rest.setInterval(timing.rest);
    connect(&m_rest, &QTimer::timeout, this, &SeekPreviewer::rested);
    if (m_source)
        connect(m_source, &PreviewSource::pictureReady, this, &SeekPreviewer::pictureReady);
}

void SeekPreviewer::setMedia(const QString &path, bool hasVideo) {
    if (path == m_path && hasVideo == m_hasVideo)
        return;
    m_path = path;
    m_hasVideo = hasVideo;
    m_spans.clear();
    m_spanBytes = 0;
    m_shown = QImage();
    m_inFlight.reset();
    m_next.reset();
    m_idle.stop();
    m_gap.stop();
    m_rest.stop();
    if (m_source)
        m_source->release();
}

void SeekPreviewer::hover(RefTime position) {
    m_hovered = position;
    m_resting = false;
    if (!m_source || !m_hasVideo || m_path.isEmpty()) {
        emit previewChanged(position, {}, true);
        return;
    }
    if (const QImage *picture = cached(position)) {
        m_next.reset();
        m_shown = *picture;
        emit previewChanged(position, m_shown, true);
        return;
    }
    emit previewChanged(position, m_shown, false);
    // The answer on its way is the one wanted now, so an older waiting position is dropped.
    if (position == m_inFlight) {
        m_next.reset();
    } else if (m_inFlight || m_gap.isActive()) {
        m_next = position;
        m_rest.start();
    } else {
        send(position);
    }
}

// A request in flight goes on: its picture is still cached, but with m_hovered empty it is not
// shown.
void SeekPreviewer::leave() {
    m_hovered.reset();
    m_next.reset();
    m_rest.stop();
}

// m_resting holds until the next hover, so if a request is still in flight, its answer's
// sendNext() skips the gap too. With gap 1000 and rest 300, a request sent at 0 and answered at
// 100, then a last hover at 200, sends at 500 instead of 1000.
void SeekPreviewer::rested() {
    m_resting = true;
    sendNext();
}

// Looks at the last span starting at or before the position: with one span 100 to 250, 180 hits
// and 300 misses. The pointer is good only until that span is erased, so callers copy the image.
const QImage *SeekPreviewer::cached(RefTime position) {
    auto span = m_spans.upper_bound(position);
    if (span == m_spans.begin())
        return nullptr;
    --span;
    if (position > span->second.last)
        return nullptr;
    span->second.used = ++m_uses;
    return &span->second.picture;
}

void SeekPreviewer::keep(RefTime first, RefTime last, const QImage &picture) {
    if (const auto same = m_spans.find(first); same != m_spans.end()) {
        same->second.last = std::max(same->second.last, last);
        same->second.used = ++m_uses;
        return;
    }
    m_spans.emplace(first, Span{last, picture, ++m_uses});
    m_spanBytes += picture.sizeInBytes();
    // The entry just added has the highest use count, so it is never dropped here, even when it
    // alone exceeds the bound.
    while (m_spanBytes > kCacheBytes && m_spans.size() > 1) {
        const auto oldest =
            std::min_element(m_spans.begin(), m_spans.end(), [](const auto &a, const auto &b) {
                return a.second.used < b.second.used;
            });
        m_spanBytes -= oldest->second.picture.sizeInBytes();
        m_spans.erase(oldest);
    }
}

void SeekPreviewer::sendNext() {
    if (m_inFlight || !m_next || (m_gap.isActive() && !m_resting))
        return;
    const RefTime next = *std::exchange(m_next, std::nullopt);
    if (const QImage *picture = cached(next)) {
        // The picture just made stands for this time too.
        m_shown = *picture;
        emit previewChanged(next, m_shown, true);
        return;
    }
    send(next);
}

void SeekPreviewer::send(RefTime position) {
    m_inFlight = position;
    m_idle.start();
    // A zero-interval timer would still count as active until the event loop runs, holding back
    // the next request.
    if (m_gap.interval() > 0)
        m_gap.start();
    m_source->request(m_path, position);
}

void SeekPreviewer::pictureReady(const QString &path, RefTime position, const QImage &picture,
                                 RefTime shownTime) {
    if (path != m_path || position != m_inFlight)
        return; // an answer for a file no longer loaded
    m_inFlight.reset();
    m_idle.start();
    // A request for 500 answered with the picture of 420 covers 420 to 500: a pointer now at 450
    // gets it as current, while one at 600 keeps waiting.
    const RefTime first = std::min(position, shownTime);
    const RefTime last = std::max(position, shownTime);
    keep(first, last, picture);
    if (m_hovered && first <= *m_hovered && *m_hovered <= last) {
        m_shown = picture;
        emit previewChanged(*m_hovered, picture, true);
        if (m_next == m_hovered)
            m_next.reset();
    }
    sendNext();
}

void SeekPreviewer::idleTimeout() {
    // A slow picture is not given up: its answer starts the wait again.
    if (!m_inFlight)
        m_source->release();
}
