// Playback speed, frame steps, the picture grab and the tracks of the
// GStreamer graph.
#include <QFileInfo>
#include <QLoggingCategory>
#include <gst/gst.h>

#include "gst/GstMediaGraph.h"

Q_DECLARE_LOGGING_CATEGORY(lcGraph)

namespace {

// Frames of unknown rate step back by 40 ms (25 a second).
constexpr RefTime kFallbackFrame = 400'000;

} // namespace

void GstMediaGraph::setRate(double rate) {
    if (!(rate > 0) || rate == m_rate)
        return;
    m_rate = rate;
    RefTime position = 0;
    if (m_rendered && currentPosition(position))
        setPositions(position);
}

bool GstMediaGraph::stepFrame(bool forward) {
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
    if (m_rendered)
        m_tracks.setAudioTrack(index);
}

void GstMediaGraph::setSubtitleTrack(int index) {
    if (m_rendered)
        m_tracks.setSubtitleTrack(index);
}

// The overlay keeps the cue it holds at its old time, so the streams are sent
// again from the present position. (playbin's text-offset does not move the
// cues its overlay draws.)
void GstMediaGraph::setSubtitleDelay(RefTime delay) {
    m_tracks.moveCues(delay);
    RefTime position = 0;
    if (m_rendered && currentPosition(position))
        setPositions(position);
}

// playbin takes a subtitle file only with the media, so the file is rendered
// again with it, at the same position and state and with the same audio track
// and delay. A file that adds no subtitles leaves the one shown before.
bool GstMediaGraph::loadSubtitleFile(const QString &path) {
    if (!m_rendered || !QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
        return false;
    RefTime position = 0;
    currentPosition(position);
    const State intent = m_intent;
    const int audio = audioTrack();
    const RefTime delay = m_tracks.subtitleDelay();
    const QString media = m_tracks.renderedPath();
    const QString previous = m_tracks.subtitleFile();
    const auto renderWith = [&](const QString &subtitles) {
        m_tracks.requestSubtitleFile(subtitles);
        if (!renderFile(media))
            return false;
        setAudioTrack(audio);
        // One seek brings the picture back and sends the cues moved.
        m_tracks.moveCues(delay);
        if (position > 0 || delay != 0)
            setPositions(position);
        if (intent != Stopped)
            enterState(intent);
        return true;
    };
    if (!renderWith(path))
        return false;
    // A file GStreamer takes for something else renders but adds no subtitles.
    if (m_tracks.showsSubtitleFile())
        return true;
    if (!previous.isEmpty())
        renderWith(previous);
    return false;
}
