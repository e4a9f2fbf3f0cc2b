// The GStreamer graph's pipeline: making it, stopping it within a bounded wait
// or leaving it to itself, opening the file again after a stalled seek; the
// deinterlace change and the colour balance.
#include <algorithm>
#include <chrono>
#include <utility>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <gst/gst.h>

#include "gst/GstAudioOutput.h"
#include "gst/GstMediaGraph.h"
#include "gst/GstMediaGraphLink.h"
#include "gst/GstOverlays.h"
#include "gst/GstSeeker.h"
#include "gst/GstStateThread.h"
#include "gst/watches/GstPassingKeyframe.h"
#include "video/FrameMailbox.h"

Q_DECLARE_LOGGING_CATEGORY(lcGraph)

namespace {

// playbin's GST_PLAY_FLAG_NATIVE_VIDEO would leave out its converters ahead of
// our sink, and with them its subtitle overlay. They pass pictures through
// untouched, as our sink takes the decoders' formats at any size. Its own
// deinterlacer and colour balance stay out: our video filter has both.
constexpr guint kPlayFlagNativeVideo = 1u << 6;
constexpr guint kPlayFlagDeinterlace = 1u << 9;
constexpr guint kPlayFlagSoftColorBalance = 1u << 10;

} // namespace

struct GstMediaGraph::Callbacks {
    static gboolean busMessage(GstBus *, GstMessage *message, gpointer self) {
        static_cast<GstMediaGraph *>(self)->handleBusMessage(message);
        return G_SOURCE_CONTINUE;
    }

    static void elementAdded(GstBin *, GstBin *, GstElement *element, gpointer link) {
        static_cast<GstGraphLink *>(link)->watch(element);
    }
};

void GstMediaGraph::setActive(bool active) {
    if (active == this->active())
        return;
    if (active) {
        if (!buildPipeline())
            return;
        emit activeChanged(true);
        emit stateChanged(state());
        return;
    }
    cancelLoad();
    unload();
    releasePipeline();
    {
        // The next graph starts from the picture's own colours, as a new one always has.
        m_frames.setBalance({});
    }
    emit activeChanged(false);
    emit stateChanged(state());
}

bool GstMediaGraph::buildPipeline() {
    // Named for whoever inspects the process's pipelines (debug logs, and the
    // graph drawings GStreamer writes when GST_DEBUG_DUMP_DOT_DIR is set).
    const QByteArray name = QStringLiteral("FilterGraph %1 pid %2")
                                .arg(reinterpret_cast<quintptr>(this), 0, 16)
                                .arg(QCoreApplication::applicationPid(), 0, 16)
                                .toUtf8();
    m_playbin = gst_element_factory_make("playbin", name.constData());
    if (!m_playbin) {
        qCWarning(lcGraph) << "playbin is missing";
        return false;
    }
    gst_object_ref_sink(m_playbin);
    m_link = std::make_shared<GstGraphLink>(
        &m_frames, gstwatch::Context{nullptr, &m_tracks.cuesFromFile(), &m_tracks.cueShiftNs()});
    m_keyframes = std::make_unique<gstwatch::PassingKeyframe>([link = m_link](GstSample *sample) {
        link->withFrames([sample](GstFrameSink &frames) { frames.deliver(sample); });
    });
    m_link->setKeyframes(m_keyframes.get());
    // The link lives as long as the pipeline, whose callbacks hold it.
    g_object_set_data_full(
        G_OBJECT(m_playbin), "qims-link", new std::shared_ptr<GstGraphLink>(m_link),
        [](gpointer link) { delete static_cast<std::shared_ptr<GstGraphLink> *>(link); });
    m_tracks.setPipeline(m_playbin);
    GstElement *video = m_frames.createVideoSink(m_link.get());
    // Without our sink, playbin would open a window of its own.
    if (!video)
        video = gst_element_factory_make("fakesink", "video-sink");
    guint flags = 0;
    g_object_get(m_playbin, "flags", &flags, nullptr);
    flags &= ~(kPlayFlagNativeVideo | kPlayFlagDeinterlace | kPlayFlagSoftColorBalance);
    // Subtitles in another encoding than UTF-8 are read as the usual one of old files.
    g_object_set(m_playbin, "video-sink", video, "flags", flags, "subtitle-encoding",
                 "WINDOWS-1252", nullptr);
    GstElement *audio = gstaudio::createSink();
    g_object_set(m_playbin, "audio-sink", audio, nullptr);
    if (GstElement *filter = m_frames.createVideoFilter(m_link.get()))
        g_object_set(m_playbin, "video-filter", filter, nullptr);
    if (GstElement *filter = gstaudio::createFilter())
        g_object_set(m_playbin, "audio-filter", filter, nullptr);
    g_signal_connect(m_playbin, "deep-element-added", G_CALLBACK(&Callbacks::elementAdded),
                     m_link.get());
    m_seeker = std::make_unique<GstSeeker>(m_playbin, m_keyframes.get());
    for (GstElement *sink : {video, audio})
        if (sink)
            m_seeker->stampEnds(sink);
    // Queued: the seeker reports from its own thread.
    connect(m_seeker.get(), &GstSeeker::seekCompleted, this, &GstMediaGraph::finishSeek);
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_add_watch(bus, &Callbacks::busMessage, this);
    gst_object_unref(bus);
    return true;
}

// The pipeline is in NULL and no seek is being sent.
void GstMediaGraph::releasePipeline() {
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_remove_watch(bus);
    gst_object_unref(bus);
    m_seeker.reset();
    gst_object_unref(std::exchange(m_playbin, nullptr));
    // After the pipeline, whose decoders it watches.
    m_keyframes.reset();
    m_link.reset();
    m_frames.forgetElements();
    m_tracks.setPipeline(nullptr);
}

// The pipeline would not stop (or is still going up): it is left to
// `change`'s thread with the seeker and the watch that belong to it, and a new
// one takes its place, so the program goes on whatever that pipeline's threads do.
void GstMediaGraph::abandonPipeline(GstStateThread &change) {
    m_link->cut();
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_remove_watch(bus);
    gst_object_unref(bus);
    m_seeker->disconnect(this);
    // The seeker waits for the seek it sends, so it goes first.
    auto leftovers = std::make_shared<
        std::pair<std::unique_ptr<GstSeeker>, std::unique_ptr<gstwatch::PassingKeyframe>>>(
        std::move(m_seeker), std::move(m_keyframes));
    change.abandon([leftovers] {
        leftovers->first.reset();
        leftovers->second.reset();
    });
    gst_object_unref(std::exchange(m_playbin, nullptr));
    m_link.reset();
    m_frames.forgetElements();
    m_tracks.setPipeline(nullptr);
    buildPipeline();
}

// Takes the pipeline to READY or NULL, waiting at most kStopBound for
// the seek being sent and the streaming threads; a pipeline that does not get
// there in time is abandoned for a new one in NULL. True when it got there.
bool GstMediaGraph::stopPipeline(bool toNull) {
    const auto deadline = std::chrono::steady_clock::now() + kStopBound;
    const bool seekerIdle = m_seeker->cancel(kStopBound);
    GstStateThread stop(m_playbin, toNull ? GST_STATE_NULL : GST_STATE_READY);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (seekerIdle && stop.waitFor(std::max(left, std::chrono::milliseconds(0)))) {
        renewAudioFilter();
        return true;
    }
    qCWarning(lcGraph) << "a pipeline did not stop in time and was left to itself";
    abandonPipeline(stop);
    return false;
}

// Subtitle renderers draw for the new size from their next picture on; the
// picture on show is remade at once with the overlays it carries, scaled.
void GstMediaGraph::viewChanged() {
    if (m_playbin)
        gstoverlay::askForRenderSize(m_playbin);
    m_frames.remakeFrame();
}

// See GstFrameSink::chooseDeinterlacing for when a change needs a new preroll.
void GstMediaGraph::setDeinterlacing(Deinterlacing mode) {
    if (!hold([this, mode] { setDeinterlacing(mode); }) &&
        m_frames.chooseDeinterlacing(mode, m_rendered))
        prerollAgainWhereItStands();
}

void GstMediaGraph::applyStaleDeinterlacing() {
    if (m_rendered && m_frames.deinterlacingStale())
        prerollAgainWhereItStands();
}

// The deinterlacer, told a new mode while pictures flow, renegotiates at its
// next picture; a seek's flush arriving meanwhile leaves it half switched (no
// picture at all, or the old mode). So a loaded file goes back to READY, which
// drops every negotiated format, takes the mode, prerolls afresh and, once
// prerolled (resumeAfterPreroll), is sought back to where it stood: the same
// negotiation as a file rendered in that mode. The stop to READY runs on a
// thread, the calls made meanwhile held; one that takes longer than kStopBound
// is stuck, and the file is opened again. Nothing waits for the preroll; one
// that never ends counts as a stalled seek. The picture on show stays until the
// one at the position replaces it.
void GstMediaGraph::prerollAgainWhereItStands() {
    RefTime position = 0;
    currentPosition(position);
    m_readyResume = Resume{position, m_atEnd, m_completionRaised};
    m_frames.withhold();
    m_lastPosition = position;
    markSeekPending();
    if (!m_seeker->cancel(kStopBound)) {
        reopenAt(position, true);
        return;
    }
    GstElement *playbin = m_playbin;
    m_readying = std::make_unique<GstStateThread>(
        m_playbin, GST_STATE_READY, std::function<bool()>(), [playbin](GstStateChangeReturn) {
            gst_element_post_message(
                playbin, gst_message_new_application(GST_OBJECT(playbin),
                                                     gst_structure_new_empty(kReadiedMessage)));
        });
    m_readyTimer.start();
}

void GstMediaGraph::renewAudioFilter() {
    GstElement *filter = nullptr;
    g_object_get(m_playbin, "audio-filter", &filter, nullptr);
    if (filter) {
        gstaudio::renewFilter(filter);
        gst_object_unref(filter);
    }
}

void GstMediaGraph::readied() {
    m_readyTimer.stop();
    m_readying.reset();
    renewAudioFilter();
    m_frames.applyDeinterlacing();
    m_resume = m_readyResume;
    gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    releaseHeld();
}

void GstMediaGraph::resumeAfterPreroll() {
    const Resume resume = std::exchange(m_resume, Resume{});
    setPositions(resume.position);
    m_atEnd = resume.atEnd;
    m_completionRaised = resume.completionRaised;
    enterState(m_intent);
}

void GstMediaGraph::markSeekPending() {
    m_seekPending = true;
    m_stallTimer.start();
}

// A seek, or a preroll after a deinterlace change, that has not settled within
// the limit is stuck in the pipeline: the file is opened again at the target,
// in the same state, or stops when it cannot be.
void GstMediaGraph::seekStalled() {
    if (m_rendered && m_seekPending)
        reopenAt(m_lastPosition);
}

void GstMediaGraph::setColorBalance(const ColorBalance &balance) {
    if (!active())
        return;
    const ColorBalance clamped{
        std::clamp(balance.brightness, -1., 1.), std::clamp(balance.contrast, 0., 2.),
        std::clamp(balance.hue, -1., 1.), std::clamp(balance.saturation, 0., 2.)};
    m_frames.setBalance(clamped);
    // A paused pipeline passes no new picture on: the one it holds is converted again.
    if (m_rendered && m_intent == Paused)
        m_frames.remakeFrame();
}
