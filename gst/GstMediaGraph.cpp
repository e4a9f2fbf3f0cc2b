#include "gst/GstMediaGraph.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <gst/audio/streamvolume.h>
#include <gst/gst.h>

#include "gst/GstSeeker.h"
#include "gst/GstStateThread.h"
#include "gst/elements/GstElements.h"
#include "gst/watches/GstPassingKeyframe.h"

// Debug messages show only when asked for (QT_LOGGING_RULES="qims.*.debug=true").
Q_LOGGING_CATEGORY(lcGraph, "qims.graph", QtWarningMsg)

namespace {

constexpr int kSilence = -10000;
// Jumps at least this far show the keyframe before the target while the exact
// frame is decoded; nearer, that keyframe may lie behind the present picture.
constexpr RefTime kKeyframeFirstDistance = 100'000'000; // 10 s

GstMediaGraph::Failure classify(const GError *error) {
    using Failure = GstMediaGraph::Failure;
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_READ:
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return Failure::NotFound;
        case GST_RESOURCE_ERROR_OPEN_WRITE:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_WRITE:
        case GST_RESOURCE_ERROR_BUSY:
            return Failure::Output;
        default:
            return Failure::Other;
        }
    }
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
        case GST_STREAM_ERROR_NOT_IMPLEMENTED:
            return Failure::NotMedia;
        default:
            return Failure::Broken;
        }
    }
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return Failure::NotMedia;
    return Failure::Other;
}

GstMediaGraph::Failure takeError(GstMessage *message) {
    GError *error = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const GstMediaGraph::Failure failure = classify(error);
    qCDebug(lcGraph) << "error from" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << error->message
                     << (debug ? debug : "");
    g_clear_error(&error);
    g_free(debug);
    return failure;
}

} // namespace

GstMediaGraph::GstMediaGraph(QObject *parent) : MediaGraph(parent) {
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(kSeekStallLimitMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &GstMediaGraph::seekStalled);
    m_prerollTimer.setSingleShot(true);
    m_prerollTimer.setInterval(kPrerollLimitMs);
    connect(&m_prerollTimer, &QTimer::timeout, this, [this] {
        if (m_failure == Failure::None)
            m_failure = Failure::TimedOut;
        failLoad();
    });
    m_readyTimer.setSingleShot(true);
    m_readyTimer.setInterval(kStopBound);
    connect(&m_readyTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcGraph) << "a pipeline did not stop in time and was left to itself";
        abandonPipeline(*m_readying);
        m_readying.reset();
        reopenAt(m_readyResume.position);
    });
    connect(&m_frames, &GstFrameSink::inputTurnedInterlaced, this,
            &GstMediaGraph::applyStaleDeinterlacing, Qt::QueuedConnection);
    gstelements::registerAll();
}

GstMediaGraph::~GstMediaGraph() {
    QObject::disconnect(m_viewConnection);
    m_load.reset();
    m_held.clear();
    if (!m_playbin)
        return;
    unload();
    releasePipeline();
}

void GstMediaGraph::setVideoOutput(FrameMailbox *mailbox) {
    QObject::disconnect(m_viewConnection);
    m_frames.setOutput(mailbox);
    if (mailbox)
        m_viewConnection =
            connect(mailbox, &FrameMailbox::viewChanged, this, &GstMediaGraph::viewChanged);
}

MediaGraph::State GstMediaGraph::state() const {
    if (!m_playbin)
        return NoGraph;
    return m_rendered ? m_intent : Stopped;
}

// Back to an empty graph: no seek left to send, the pipeline in NULL (which
// also drops every message still on the bus) and no picture.
void GstMediaGraph::unload() {
    m_frames.withhold();
    // A thread still changing the pipeline's state keeps it: one going up (a
    // pipe with no writer yet) is left to it, one going down for a deinterlace
    // change is waited for within the bound, as a stop is.
    if (m_starting && !m_starting->waitFor(std::chrono::milliseconds(0))) {
        qCDebug(lcGraph) << "a render was dropped while its file opened";
        abandonPipeline(*m_starting);
    } else if (m_readying && !m_readying->waitFor(kStopBound)) {
        qCWarning(lcGraph) << "a pipeline did not stop in time and was left to itself";
        abandonPipeline(*m_readying);
    } else {
        stopPipeline(true);
    }
    m_starting.reset();
    m_readying.reset();
    m_readyTimer.stop();
    m_stallTimer.stop();
    m_frames.unload();
    ++m_generation;
    m_rendered = false;
    m_hasAudio = false;
    m_tracks.forgetAudioChoice();
    m_intent = Stopped;
    m_atEnd = false;
    m_completionRaised = false;
    m_completionOnRun = false;
    m_latestSeek = GST_SEQNUM_INVALID;
    m_seekPending = false;
    m_resume = Resume{};
    m_stepPending = false;
    m_streamStart = 0;
    m_lastPosition = 0;
    m_duration = -1;
    m_looping = false;
    m_stopSet = false;
    m_chapters.clear();
}

void GstMediaGraph::clear() {
    if (!m_playbin)
        return;
    cancelLoad();
    const State before = state();
    unload();
    if (state() != before)
        emit stateChanged(state());
    emit chaptersChanged();
}

void GstMediaGraph::setIntent(State intent) {
    const State before = state();
    m_intent = intent;
    if (state() != before)
        emit stateChanged(state());
}

void GstMediaGraph::run() {
    if (hold([this] { run(); }) || !m_rendered)
        return;
    enterState(Running);
    if (m_completionOnRun) {
        // The stream failed while it was not running: it would never end now.
        m_completionOnRun = false;
        const unsigned generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == m_generation && m_intent == Running)
                    raiseCompletion();
            },
            Qt::QueuedConnection);
    }
}

void GstMediaGraph::pause() {
    if (!hold([this] { pause(); }) && m_rendered)
        enterState(Paused);
}

// Stopped is intent: the pipeline stays paused so the position can still be
// sought, but no picture is handed on.
void GstMediaGraph::stop() {
    if (!hold([this] { stop(); }) && m_rendered)
        enterState(Stopped);
}

void GstMediaGraph::enterState(State intent) {
    // A state change waits for the seek being sent: both hold the pipeline's
    // state lock. One that does not finish in time is stuck.
    if (!m_seeker->waitSent(kStopBound)) {
        setIntent(intent);
        reopenAt(m_lastPosition, true);
        return;
    }
    m_frames.setShown(intent != Stopped);
    gst_element_set_state(m_playbin, intent == Running ? GST_STATE_PLAYING : GST_STATE_PAUSED);
    m_stepPending = false;
    setIntent(intent);
}

// Returns once the seek is queued: a flushing seek waits for the streaming
// threads, which the seek thread does instead of the GUI thread.
bool GstMediaGraph::setPositions(RefTime current) {
    if (hold([this, current] { setPositions(current); }))
        return true;
    if (!m_rendered)
        return false;
    RefTime end = -1;
    stopPosition(end);
    RefTime target = std::max<RefTime>(current, 0);
    if (end >= 0)
        target = std::min(target, end);
    if (m_looping && target >= m_loopStart && target < m_loopEnd) {
        sendLoopSeek(target, true);
        return true;
    }
    m_looping = false;
    // Prerolling afresh (a deinterlace change): the seek waits for the preroll.
    if (m_resume.position >= 0) {
        m_resume = Resume{target, end >= 0 && target >= end, false};
        m_lastPosition = target;
        return true;
    }
    // After a loop the segment's stop is cleared; otherwise it is left as it is.
    GstEvent *seek =
        gst_event_new_seek(m_rate, GST_FORMAT_TIME,
                           static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                           GST_SEEK_TYPE_SET, (target + m_streamStart) * kNsPerRefTime,
                           m_stopSet ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                           static_cast<gint64>(GST_CLOCK_TIME_NONE));
    m_stopSet = false;
    m_latestSeek = gst_event_get_seqnum(seek);
    // A far jump shows the keyframe before its target first, then the exact frame.
    RefTime from = 0;
    const bool far = currentPosition(from) && std::abs(target - from) >= kKeyframeFirstDistance;
    m_seeker->queue(seek, far);
    m_stepPending = false;
    m_lastPosition = target;
    markSeekPending();
    // At (or clamped to) the end, the position is the end, whatever frame the
    // demuxer found last; running from there completes at once.
    m_atEnd = end >= 0 && target >= end;
    m_completionRaised = false;
    m_completionOnRun = false;
    return true;
}

bool GstMediaGraph::currentPosition(RefTime &position) const {
    if (!m_rendered)
        return false;
    RefTime end = -1;
    stopPosition(end);
    gint64 ns = -1;
    if (m_atEnd && end >= 0)
        m_lastPosition = end;
    else if (!m_seekPending && !m_readying &&
             gst_element_query_position(m_playbin, GST_FORMAT_TIME, &ns) && ns >= 0)
        m_lastPosition = ns / kNsPerRefTime - m_streamStart;
    position = std::max<RefTime>(m_lastPosition, 0);
    if (end >= 0)
        position = std::min(position, end);
    return true;
}

bool GstMediaGraph::stopPosition(RefTime &position) const {
    if (!m_rendered)
        return false;
    gint64 ns = -1;
    if (gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &ns) && ns >= 0)
        m_duration = ns / kNsPerRefTime;
    if (m_duration < 0)
        return false;
    position = m_duration;
    return true;
}

bool GstMediaGraph::volume(int &centibels) const {
    if (!m_rendered || !m_hasAudio)
        return false;
    const double db =
        gst_stream_volume_get_volume(GST_STREAM_VOLUME(m_playbin), GST_STREAM_VOLUME_FORMAT_DB);
    centibels = std::isfinite(db) ? std::clamp(static_cast<int>(std::lround(db * 100)), kSilence, 0)
                                  : kSilence;
    return true;
}

void GstMediaGraph::setVolume(int centibels) {
    if (hold([this, centibels] { setVolume(centibels); }) || !m_rendered || !m_hasAudio)
        return;
    centibels = std::clamp(centibels, kSilence, 0);
    if (centibels == kSilence)
        gst_stream_volume_set_volume(GST_STREAM_VOLUME(m_playbin), GST_STREAM_VOLUME_FORMAT_LINEAR,
                                     0.0);
    else
        gst_stream_volume_set_volume(GST_STREAM_VOLUME(m_playbin), GST_STREAM_VOLUME_FORMAT_DB,
                                     centibels / 100.0);
}

QSize GstMediaGraph::videoSize() const {
    return m_frames.videoSize();
}

void GstMediaGraph::handleBusMessage(GstMessage *message) {
    if (m_load && takeLoadMessage(message))
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        // An end stamped with another number ended a segment a later seek replaced.
        if (m_rendered && (m_latestSeek == GST_SEQNUM_INVALID ||
                           gst_message_get_seqnum(message) == m_latestSeek)) {
            m_atEnd = true;
            raiseCompletion();
        }
        break;
    case GST_MESSAGE_ERROR: {
        const Failure failure = takeError(message);
        if (m_load) {
            // The render's first error is its failure.
            if (m_failure == Failure::None)
                m_failure = failure;
            advanceLoad();
            break;
        }
        if (!m_rendered)
            break;
        if (m_failure == Failure::None)
            m_failure = failure;
        // Playback ends at the error, as at the end of the stream.
        if (m_intent == Running)
            raiseCompletion();
        else
            m_completionOnRun = true;
        break;
    }
    case GST_MESSAGE_STEP_DONE:
        m_stepPending = false;
        break;
    case GST_MESSAGE_ASYNC_DONE:
        m_stepPending = false;
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_playbin)) {
            // An ASYNC_DONE of an earlier preroll may still wait on the bus.
            if (m_resume.position >= 0 &&
                gst_element_get_state(m_playbin, nullptr, nullptr, 0) == GST_STATE_CHANGE_SUCCESS)
                resumeAfterPreroll();
            settleSeek();
        }
        break;
    case GST_MESSAGE_STATE_CHANGED:
        // The pipeline posts one of these after each state change or preroll ends.
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_playbin)) {
            settleSeek();
            m_tracks.applyAudioTrack();
        }
        break;
    case GST_MESSAGE_SEGMENT_DONE:
        loopSegmentDone();
        break;
    case GST_MESSAGE_TOC:
        takeChapters(message);
        break;
    case GST_MESSAGE_APPLICATION:
        if (m_readying && gst_message_has_name(message, kReadiedMessage))
            readied();
        break;
    case GST_MESSAGE_CLOCK_LOST:
        // The element that provided the clock lost it (a sound device went away,
        // say); the pipeline chooses a new one on its way back to playing.
        if (m_rendered && m_intent == Running) {
            gst_element_set_state(m_playbin, GST_STATE_PAUSED);
            gst_element_set_state(m_playbin, GST_STATE_PLAYING);
        }
        break;
    case GST_MESSAGE_WARNING: {
        GError *error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        qCDebug(lcGraph) << "warning from" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message))
                         << error->message;
        g_clear_error(&error);
        break;
    }
    default:
        break;
    }
}

void GstMediaGraph::raiseCompletion() {
    if (m_completionRaised)
        return;
    m_completionRaised = true;
    emit graphCompleted();
}

void GstMediaGraph::finishSeek(quint32 seqnum, bool accepted) {
    // A refused seek made no segment of its own: the present segment's end counts.
    if (!accepted && seqnum == m_latestSeek)
        m_latestSeek = GST_SEQNUM_INVALID;
    settleSeek();
}

// A preroll that ends while a seek is still queued or being sent belongs to
// something earlier, so only an idle seeker lets the target go. The pipeline
// posts ASYNC_DONE or STATE_CHANGED after each preroll or state change ends, so
// checking at those and at the seeker's report misses no end after the last seek.
void GstMediaGraph::settleSeek() {
    if (!m_seekPending || m_readying || !m_seeker->idle())
        return;
    if (gst_element_get_state(m_playbin, nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC) {
        m_seekPending = false;
        m_stallTimer.stop();
    }
}

QString GstMediaGraph::frameworkName() const {
    gchar *version = gst_version_string();
    const QString name = QString::fromUtf8(version);
    g_free(version);
    return name;
}
