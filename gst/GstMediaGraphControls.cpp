// Playback speed, frame steps, the picture grab and the tracks of the
// GStreamer graph.
#include <QLoggingCategory>
#include <gst/gst.h>

#include "gst/GstMediaGraph.h"

Q_DECLARE_LOGGING_CATEGORY(lcGraph)

namespace {

// Frames of unknown rate step back by 40 ms (25 a second).
constexpr RefTime kFallbackFrame = 400'000;

} // namespace

void GstMediaGraph::setRate(double rate) {
    if (hold([this, rate] { setRate(rate); }) || !(rate > 0) || rate == m_rate)
        return;
    m_rate = rate;
    RefTime position = 0;
    if (m_rendered && currentPosition(position))
        setPositions(position);
}

bool GstMediaGraph::stepFrame(bool forward) {
    if (hold([this, forward] { stepFrame(forward); }))
        return true;
    RefTime frame = 0;
    if (!m_rendered || m_intent != Paused || !m_frames.heldFrame(kFallbackFrame, frame))
        return false;
    if (forward) {
        // A step still under way (or a seek) would queue this one behind it.
        if (m_stepPending || m_seekPending || m_atEnd)
            return false;
        m_stepPending = true;
        return m_frames.stepForward();
    }
    // Into the middle of the frame before the one on show, so that rounding of
    // the time stamps cannot land on either neighbour. While an earlier step back
    // is still queued, the position is its target: the newest seek replaces it.
    RefTime position = 0;
    if (!currentPosition(position) || position < frame)
        return false;
    const RefTime shown = position / frame;
    return setPositions((shown - 1) * frame + frame / 2);
}

std::function<QImage()> GstMediaGraph::pictureGrab() const {
    return m_frames.pictureGrab();
}

QList<MediaGraph::Track> GstMediaGraph::audioTracks() const {
    return m_rendered ? m_tracks.audioTracks() : QList<Track>();
}

QList<MediaGraph::Track> GstMediaGraph::subtitleTracks() const {
    return m_rendered ? m_tracks.subtitleTracks() : QList<Track>();
}

int GstMediaGraph::audioTrack() const {
    return m_rendered ? m_tracks.audioTrack() : -1;
}

int GstMediaGraph::subtitleTrack() const {
    return m_rendered ? m_tracks.subtitleTrack() : -1;
}

void GstMediaGraph::setAudioTrack(int index) {
    if (!hold([this, index] { setAudioTrack(index); }) && m_rendered)
        m_tracks.setAudioTrack(index);
}

void GstMediaGraph::setSubtitleTrack(int index) {
    if (!hold([this, index] { setSubtitleTrack(index); }) && m_rendered)
        m_tracks.setSubtitleTrack(index);
}

// The overlay keeps the cue it holds at its old time, so the streams are sent
// again from the present position. (playbin's text-offset does not move the
// cues its overlay draws.)
void GstMediaGraph::setSubtitleDelay(RefTime delay) {
    if (hold([this, delay] { setSubtitleDelay(delay); }))
        return;
    m_tracks.moveCues(delay);
    RefTime position = 0;
    if (m_rendered && currentPosition(position))
        setPositions(position);
}
