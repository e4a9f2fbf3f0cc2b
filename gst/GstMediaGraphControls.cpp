// Playback speed, frame steps and the picture grab of the GStreamer graph.
#include <algorithm>
#include <memory>

#include <QLoggingCategory>
#include <QMutexLocker>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "gst/GstMediaGraph.h"
#include "gst/GstVideoFrames.h"

Q_DECLARE_LOGGING_CATEGORY(lcGraph)

namespace {

// Frames of unknown rate step back by 40 ms (25 a second).
constexpr RefTime kFallbackFrame = 400'000;

// The whole picture of `sample` at its display size, converted on the caller's thread.
QImage wholePicture(GstSample *sample, const MediaGraph::ColorBalance &balance) {
    GstVideoInfo info;
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return {};
    return gstvideo::convertWhole(info, buffer, balance, gstvideo::displaySize(caps));
}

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
    if (!m_rendered || m_intent != Paused || !m_frameSink)
        return false;
    RefTime frame = 0;
    {
        QMutexLocker lock(&m_sinkMutex);
        if (!m_shownSample)
            return false;
        frame = m_frameDuration > 0 ? m_frameDuration : kFallbackFrame;
    }
    if (forward) {
        // A step still under way (or a seek) would queue this one behind it.
        if (m_stepPending || m_seekPending || m_atEnd)
            return false;
        m_stepPending = true;
        // To the frame sink alone: a step of the whole pipeline would step the sound too.
        return gst_element_send_event(m_frameSink,
                                      gst_event_new_step(GST_FORMAT_BUFFERS, 1, 1.0, TRUE, FALSE));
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
    GstSample *sample = nullptr;
    MediaGraph::ColorBalance balance;
    {
        QMutexLocker lock(&m_sinkMutex);
        if (m_showPicture && m_shownSample)
            sample = gst_sample_ref(m_shownSample);
        // The colour controls are applied in the conversion, so the grab takes them along.
        QMutexLocker converterLock(&m_converter->mutex);
        balance = m_converter->converter.balance();
    }
    if (!sample)
        return {};
    std::shared_ptr<GstSample> held(sample, gst_sample_unref);
    return [held, balance] { return wholePicture(held.get(), balance); };
}
