// The GStreamer graph's pipeline: making it, stopping it within a bounded wait
// or leaving it to itself, opening the file again after a stalled seek; the
// frame sink's side on the streaming threads; the deinterlacer and the colour
// balance.
#include <algorithm>
#include <chrono>
#include <utility>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "gst/GstAudioOutput.h"
#include "gst/GstInterlacedPictures.h"
#include "gst/GstLateQuality.h"
#include "gst/GstMediaGraph.h"
#include "gst/GstMediaGraphLink.h"
#include "gst/GstOverlays.h"
#include "gst/GstPassingKeyframe.h"
#include "gst/GstPipelineStop.h"
#include "gst/GstProgramStreamSeeks.h"
#include "gst/GstSampledPicture.h"
#include "gst/GstSeeker.h"
#include "gst/GstUnseenPictures.h"
#include "gst/GstVideoFrames.h"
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
    static Link &link(gpointer data) { return *static_cast<Link *>(data); }

    static gboolean busMessage(GstBus *, GstMessage *message, gpointer self) {
        static_cast<GstMediaGraph *>(self)->handleBusMessage(message);
        return G_SOURCE_CONTINUE;
    }

    static GstFlowReturn newSample(GstAppSink *sink, gpointer data) {
        if (GstSample *sample = gst_app_sink_pull_sample(sink)) {
            link(data).withGraph([sample](GstMediaGraph &graph) { graph.deliver(sample); });
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }

    static GstFlowReturn newPreroll(GstAppSink *sink, gpointer data) {
        if (GstSample *sample = gst_app_sink_pull_preroll(sink)) {
            link(data).withGraph([sample](GstMediaGraph &graph) { graph.deliver(sample); });
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }

    // Notes whether the deinterlacer's input is interlaced; see setDeinterlacing().
    static GstPadProbeReturn deinterlacerInput(GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
            return GST_PAD_PROBE_OK;
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        GstVideoInfo video;
        const bool interlaced =
            caps && gst_video_info_from_caps(&video, caps) && GST_VIDEO_INFO_IS_INTERLACED(&video);
        link(data).withGraph([interlaced](GstMediaGraph &graph) {
            graph.m_interlacedInput = interlaced;
            if (interlaced)
                QMetaObject::invokeMethod(&graph, &GstMediaGraph::applyStaleDeinterlacing,
                                          Qt::QueuedConnection);
        });
        return GST_PAD_PROBE_OK;
    }

    static void elementAdded(GstBin *, GstBin *, GstElement *element, gpointer data) {
        gstps::watchSeeks(element);
        link(data).withGraph([element](GstMediaGraph &graph) {
            if (gstunseen::isVideoDecoder(element)) {
                gstunseen::skipUnreferenced(element);
                graph.m_keyframes->watch(element);
            }
            graph.subtitleElementAdded(element);
        });
    }

    static GstPadProbeReturn sinkQuery(GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstQuery *query = GST_PAD_PROBE_INFO_QUERY(info);
        if (GST_QUERY_TYPE(query) == GST_QUERY_ALLOCATION) {
            // Every picture is read through gst_video_frame_map.
            gstvideo::readPlaneLayouts(query);
            link(data).withGraph([query](GstMediaGraph &graph) { graph.offerOverlays(query); });
        }
        return GST_PAD_PROBE_OK;
    }

    static GstPadProbeReturn converterEvent(GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps *caps = nullptr;
            gst_event_parse_caps(event, &caps);
            link(data).withGraph([caps](GstMediaGraph &graph) { graph.setNativeCaps(caps); });
        }
        return GST_PAD_PROBE_OK;
    }
};

// The appsink takes the decoders' own formats, so the converter in front of it
// passes common media through untouched and converts only rare formats (10-bit,
// packed 4:2:2, ...) to one of them. The appsink paces pictures by the clock
// like a video sink.
GstElement *GstMediaGraph::createVideoSink() {
    GstElement *bin = gst_bin_new("video-sink");
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!convert || !sink) {
        qCWarning(lcGraph) << "videoconvert or appsink is missing";
        for (GstElement *element : {bin, convert, sink})
            if (element)
                gst_object_unref(element);
        return nullptr;
    }
    // Threads shorten the time a big picture spends in conversion, not its cost.
    g_object_set(convert, "n-threads",
                 static_cast<guint>(std::clamp(QThread::idealThreadCount(), 1, 4)), nullptr);
    GstCaps *caps = gstoverlay::withOverlayFeature(gstvideo::sinkCaps());
    g_object_set(sink, "caps", caps, "sync", TRUE, "qos", TRUE, "max-lateness",
                 static_cast<gint64>(20 * GST_MSECOND), "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &Callbacks::newPreroll;
    callbacks.new_sample = &Callbacks::newSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, m_link.get(), nullptr);
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        sinkPad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH),
        &Callbacks::sinkQuery, m_link.get(), nullptr);
    gstqos::passLateQualityOnly(sinkPad);
    gst_object_unref(sinkPad);

    gst_bin_add_many(GST_BIN(bin), convert, sink, nullptr);
    gst_element_link(convert, sink);
    m_frameSink = sink;
    GstPad *pad = gst_element_get_static_pad(convert, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Callbacks::converterEvent,
                      m_link.get(), nullptr);
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    return bin;
}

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
    unload();
    releasePipeline();
    {
        // The next graph starts from the picture's own colours, as a new one always has.
        QMutexLocker lock(&m_sinkMutex);
        QMutexLocker converterLock(&m_converter->mutex);
        m_converter->converter.setBalance({});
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
    m_link = std::make_shared<Link>(this);
    // The link lives as long as the pipeline, whose callbacks hold it.
    g_object_set_data_full(
        G_OBJECT(m_playbin), "qims-link", new std::shared_ptr<Link>(m_link),
        [](gpointer link) { delete static_cast<std::shared_ptr<Link> *>(link); });
    m_keyframes = std::make_unique<GstPassingKeyframe>([link = m_link](GstSample *sample) {
        link->withGraph([sample](GstMediaGraph &graph) { graph.deliver(sample); });
    });
    GstElement *video = createVideoSink();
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
    if (GstElement *filter = createVideoFilter())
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
    m_deinterlace = nullptr;
    m_frameSink = nullptr;
}

// The pipeline would not stop: it is left to `stop`'s thread with the seeker
// and the watch that belong to it, and a new one takes its place, so the
// program goes on whatever that pipeline's threads do.
void GstMediaGraph::abandonPipeline(GstPipelineStop &stop) {
    qCWarning(lcGraph) << "a pipeline did not stop in time and was left to itself";
    m_link->cut();
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_remove_watch(bus);
    gst_object_unref(bus);
    m_seeker->disconnect(this);
    // The seeker waits for the seek it sends, so it goes first.
    auto leftovers = std::make_shared<
        std::pair<std::unique_ptr<GstSeeker>, std::unique_ptr<GstPassingKeyframe>>>(
        std::move(m_seeker), std::move(m_keyframes));
    stop.abandon([leftovers] {
        leftovers->first.reset();
        leftovers->second.reset();
    });
    gst_object_unref(std::exchange(m_playbin, nullptr));
    m_link.reset();
    m_deinterlace = nullptr;
    m_frameSink = nullptr;
    buildPipeline();
}

// Takes the pipeline to READY or NULL, waiting at most kStopBound for
// the seek being sent and the streaming threads; a pipeline that does not get
// there in time is abandoned for a new one in NULL. True when it got there.
bool GstMediaGraph::stopPipeline(bool toNull) {
    const auto deadline = std::chrono::steady_clock::now() + kStopBound;
    const bool seekerIdle = m_seeker->cancel(kStopBound);
    GstPipelineStop stop(m_playbin, toNull ? GST_STATE_NULL : GST_STATE_READY);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (seekerIdle && stop.waitFor(std::max(left, std::chrono::milliseconds(0)))) {
        GstElement *filter = nullptr;
        g_object_get(m_playbin, "audio-filter", &filter, nullptr);
        if (filter) {
            gstaudio::renewFilter(filter);
            gst_object_unref(filter);
        }
        return true;
    }
    abandonPipeline(stop);
    return false;
}

void GstMediaGraph::deliver(GstSample *sample) {
    QMutexLocker lock(&m_sinkMutex);
    gst_sample_ref(sample);
    if (m_shownSample)
        gst_sample_unref(m_shownSample);
    m_shownSample = sample;
    if (m_mailbox && m_showPicture)
        post(sample);
}

// Subtitle renderers draw for the new size from their next picture on; the
// picture on show is remade at once with the overlays it carries, scaled.
void GstMediaGraph::viewChanged() {
    if (m_playbin)
        gstoverlay::askForRenderSize(m_playbin);
    remakeFrame();
}

void GstMediaGraph::offerOverlays(GstQuery *query) {
    GstCaps *caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    QMutexLocker lock(&m_sinkMutex);
    const FrameMailbox::View view = m_mailbox ? m_mailbox->view() : FrameMailbox::View();
    gstoverlay::offerOverlays(query, wholeShownSize(caps ? gstvideo::displaySize(caps) : QSize(),
                                                    view.source, view.size));
}

void GstMediaGraph::remakeFrame() {
    QMutexLocker lock(&m_sinkMutex);
    if (m_mailbox && m_showPicture && m_shownSample)
        post(m_shownSample);
}

void GstMediaGraph::post(GstSample *sample) {
    m_mailbox->post(std::make_shared<gstvideo::SampledPicture>(sample, m_converter));
}

void GstMediaGraph::setNativeCaps(const GstCaps *caps) {
    GstVideoInfo info;
    const bool known = gst_video_info_from_caps(&info, caps) && info.fps_n > 0 && info.fps_d > 0;
    QMutexLocker lock(&m_sinkMutex);
    m_nativeSize = gstvideo::displaySize(caps);
    m_frameDuration =
        known ? gst_util_uint64_scale_int(GST_SECOND, info.fps_d, info.fps_n) / kNsPerRefTime : 0;
}

// Sits between the decoder and our sink, so the deinterlacer works on the
// decoded picture in its own format and passes progressive pictures through.
// It does not work on 10-bit formats, so a converter ahead of it turns such
// pictures to 8 bits when they are interlaced, and passes everything through
// otherwise (see gstinterlace::watchInterlacing). The colour controls need no
// element: the frame sink's conversion applies them.
GstElement *GstMediaGraph::createVideoFilter() {
    m_deinterlace = gst_element_factory_make("deinterlace", nullptr);
    if (m_deinterlace) {
        // Motion-adaptive: still areas keep both fields' detail, moving ones are
        // made from one field. greedyl costs a sixth of yadif and a tenth of
        // greedyh for every field (instructions, 576i MPEG-2). One picture a frame
        // (25 a second from 25i): a picture of every field cost 0.73 of the decode
        // floor more than woven pictures on this machine, one a frame 0.15.
        gst_util_set_object_arg(G_OBJECT(m_deinterlace), "method", "greedyl");
        gst_util_set_object_arg(G_OBJECT(m_deinterlace), "fields", "top");
        applyDeinterlacing();
        if (GstPad *pad = gst_element_get_static_pad(m_deinterlace, "sink")) {
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
                              &Callbacks::deinterlacerInput, m_link.get(), nullptr);
            gst_object_unref(pad);
        }
    } else {
        qCWarning(lcGraph) << "deinterlace is missing: interlaced pictures show both fields";
    }
    GstElement *bin = gst_bin_new("video-filter");
    GstElement *depthFilter =
        m_deinterlace ? gst_element_factory_make("capsfilter", nullptr) : nullptr;
    GstElement *previous = nullptr;
    for (GstElement *element :
         {gst_element_factory_make("videoconvert", nullptr), depthFilter, m_deinterlace}) {
        if (!element)
            continue;
        gst_bin_add(GST_BIN(bin), element);
        if (previous) {
            gst_element_link(previous, element);
        } else {
            GstPad *sink = gst_element_get_static_pad(element, "sink");
            if (m_deinterlace && depthFilter)
                gstinterlace::watchInterlacing(sink, depthFilter, m_deinterlace);
            gst_element_add_pad(bin, gst_ghost_pad_new("sink", sink));
            gst_object_unref(sink);
        }
        previous = element;
    }
    if (!previous) {
        gst_object_unref(bin);
        return nullptr;
    }
    GstPad *src = gst_element_get_static_pad(previous, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
    gst_object_unref(src);
    return bin;
}

// Automatic and Off both pass progressive pictures through untouched, so
// between them a progressive file needs no new preroll: the deinterlacer keeps
// its mode until the file is unloaded, or until its input turns interlaced
// (applyStaleDeinterlacing).
void GstMediaGraph::setDeinterlacing(Deinterlacing mode) {
    if (mode == m_deinterlacing)
        return;
    m_deinterlacing = mode;
    const auto passesProgressive = [](Deinterlacing m) { return m != Deinterlacing::On; };
    if (!m_rendered)
        applyDeinterlacing();
    else if (!m_interlacedInput && passesProgressive(mode) &&
             passesProgressive(m_appliedDeinterlacing))
        m_deinterlacingStale = mode != m_appliedDeinterlacing;
    else
        prerollAgainWhereItStands();
}

void GstMediaGraph::applyStaleDeinterlacing() {
    if (m_deinterlacingStale && m_rendered && m_interlacedInput)
        prerollAgainWhereItStands();
}

// The deinterlacer, told a new mode while pictures flow, renegotiates at its
// next picture; a seek's flush arriving meanwhile leaves it half switched (no
// picture at all, or the old mode). So a loaded file goes back to READY, which
// drops every negotiated format, takes the mode, prerolls afresh and, once
// prerolled (resumeAfterPreroll), is sought back to where it stood: the same
// negotiation as a file rendered in that mode. Nothing here waits for the
// preroll; one that never ends counts as a stalled seek. The picture on show
// stays until the one at the position replaces it.
void GstMediaGraph::prerollAgainWhereItStands() {
    RefTime position = 0;
    currentPosition(position);
    const Resume resume{position, m_atEnd, m_completionRaised};
    {
        QMutexLocker lock(&m_sinkMutex);
        m_showPicture = false;
    }
    if (!stopPipeline(false)) {
        reopenAt(position);
        return;
    }
    applyDeinterlacing();
    m_resume = resume;
    m_lastPosition = position;
    markSeekPending();
    gst_element_set_state(m_playbin, GST_STATE_PAUSED);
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

void GstMediaGraph::reopenAt(RefTime position) {
    qCWarning(lcGraph) << "a seek did not settle: opening the file again";
    const State intent = m_intent;
    const RefTime delay = m_subtitleDelay;
    int centibels = 0;
    const bool audible = volume(centibels);
    m_requestedSubtitle = m_subtitleUri.isEmpty() ? QString() : QUrl(m_subtitleUri).toLocalFile();
    // The same file goes on where it was, at the level and with the subtitles
    // it had; the audio track is the file's first again.
    const bool reopened = renderFile(m_renderedPath);
    if (reopened) {
        if (audible)
            setVolume(centibels);
        moveCues(delay);
        setPositions(position);
        if (intent != Stopped)
            enterState(intent);
    }
    emit seekRecovered(reopened);
}

void GstMediaGraph::applyDeinterlacing() {
    m_appliedDeinterlacing = m_deinterlacing;
    m_deinterlacingStale = false;
    if (!m_deinterlace)
        return;
    const char *name = m_deinterlacing == Deinterlacing::On    ? "interlaced"
                       : m_deinterlacing == Deinterlacing::Off ? "disabled"
                                                               : "auto";
    gst_util_set_object_arg(G_OBJECT(m_deinterlace), "mode", name);
}

void GstMediaGraph::setColorBalance(const ColorBalance &balance) {
    if (!active())
        return;
    const ColorBalance clamped{
        std::clamp(balance.brightness, -1., 1.), std::clamp(balance.contrast, 0., 2.),
        std::clamp(balance.hue, -1., 1.), std::clamp(balance.saturation, 0., 2.)};
    {
        QMutexLocker lock(&m_sinkMutex);
        QMutexLocker converterLock(&m_converter->mutex);
        m_converter->converter.setBalance(clamped);
    }
    // A paused pipeline passes no new picture on: the one it holds is converted again.
    if (m_rendered && m_intent == Paused)
        remakeFrame();
}
