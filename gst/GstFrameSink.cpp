#include "gst/GstFrameSink.h"

#include <algorithm>
#include <utility>

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "gst/GstMediaGraphLink.h"
#include "gst/GstOverlays.h"
#include "gst/GstVideoFrames.h"
#include "video/FrameMailbox.h"

Q_DECLARE_LOGGING_CATEGORY(lcGraph)

namespace {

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

// The C callbacks GStreamer calls; they reach the sink through the pipeline's link.
struct GstFrameSink::Callbacks {
    static GstGraphLink &link(gpointer data) { return *static_cast<GstGraphLink *>(data); }

    static GstFlowReturn newSample(GstAppSink *sink, gpointer data) {
        if (GstSample *sample = gst_app_sink_pull_sample(sink)) {
            link(data).withFrames([sample](GstFrameSink &frames) { frames.deliver(sample); });
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }

    static GstFlowReturn newPreroll(GstAppSink *sink, gpointer data) {
        if (GstSample *sample = gst_app_sink_pull_preroll(sink)) {
            link(data).withFrames([sample](GstFrameSink &frames) { frames.deliver(sample); });
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }

    // Notes whether the deinterlacer's input is interlaced; see chooseDeinterlacing().
    static GstPadProbeReturn deinterlacerInput(GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
            return GST_PAD_PROBE_OK;
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        GstVideoInfo video;
        const bool interlaced =
            caps && gst_video_info_from_caps(&video, caps) && GST_VIDEO_INFO_IS_INTERLACED(&video);
        link(data).withFrames([interlaced](GstFrameSink &frames) { frames.noteInput(interlaced); });
        return GST_PAD_PROBE_OK;
    }

    static GstPadProbeReturn sinkQuery(GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstQuery *query = GST_PAD_PROBE_INFO_QUERY(info);
        if (GST_QUERY_TYPE(query) == GST_QUERY_ALLOCATION) {
            // Every picture is read through gst_video_frame_map.
            gstvideo::readPlaneLayouts(query);
            link(data).withFrames([query](GstFrameSink &frames) { frames.offerOverlays(query); });
        }
        return GST_PAD_PROBE_OK;
    }

    static GstPadProbeReturn converterEvent(GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps *caps = nullptr;
            gst_event_parse_caps(event, &caps);
            link(data).withFrames([caps](GstFrameSink &frames) { frames.setNativeCaps(caps); });
        }
        return GST_PAD_PROBE_OK;
    }
};

GstFrameSink::GstFrameSink() = default;

GstFrameSink::~GstFrameSink() {
    if (m_shownSample)
        gst_sample_unref(m_shownSample);
}

void GstFrameSink::setOutput(FrameMailbox *mailbox) {
    QMutexLocker lock(&m_mutex);
    m_mailbox = mailbox;
}

// The appsink takes the decoders' own formats, so the converter in front of it
// passes common media through untouched and converts only rare formats (10-bit,
// packed 4:2:2, ...) to one of them. The appsink paces pictures by the clock
// like a video sink.
GstElement *GstFrameSink::createVideoSink(GstGraphLink *link) {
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
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, link, nullptr);
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        sinkPad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH),
        &Callbacks::sinkQuery, link, nullptr);
    gst_object_unref(sinkPad);

    gst_bin_add_many(GST_BIN(bin), convert, sink, nullptr);
    gst_element_link(convert, sink);
    m_appsink = sink;
    GstPad *pad = gst_element_get_static_pad(convert, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Callbacks::converterEvent, link,
                      nullptr);
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    return bin;
}

// Sits between the decoder and our sink, so the deinterlacer works on the
// decoded picture in its own format and passes progressive pictures through.
// It does not work on 10-bit formats, so a converter ahead of it turns such
// pictures to 8 bits when they are interlaced, and passes everything through
// otherwise (see GstInterlacedPictures.h). The colour controls need no
// element: the frame sink's conversion applies them.
GstElement *GstFrameSink::createVideoFilter(GstGraphLink *link) {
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
                              &Callbacks::deinterlacerInput, link, nullptr);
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

void GstFrameSink::forgetElements() {
    m_deinterlace = nullptr;
    m_appsink = nullptr;
}

void GstFrameSink::unload() {
    {
        QMutexLocker lock(&m_mutex);
        m_nativeSize = QSize();
        m_frameDuration = 0;
        if (m_shownSample)
            gst_sample_unref(std::exchange(m_shownSample, nullptr));
        if (m_mailbox)
            m_mailbox->reset();
    }
    m_interlacedInput = false;
    applyDeinterlacing();
}

void GstFrameSink::setShown(bool shown) {
    QMutexLocker lock(&m_mutex);
    const bool wasShown = std::exchange(m_shown, shown);
    if (!shown && m_mailbox)
        m_mailbox->reset();
    // A stopped graph that is paused prerolls nothing new: show the picture it holds.
    if (shown && !wasShown && m_mailbox && m_shownSample)
        post(m_shownSample);
}

void GstFrameSink::withhold() {
    QMutexLocker lock(&m_mutex);
    m_shown = false;
}

QSize GstFrameSink::videoSize() const {
    QMutexLocker lock(&m_mutex);
    return m_nativeSize;
}

bool GstFrameSink::heldFrame(RefTime fallback, RefTime &frameDuration) const {
    QMutexLocker lock(&m_mutex);
    frameDuration = m_frameDuration > 0 ? m_frameDuration : fallback;
    return m_appsink && m_shownSample;
}

// To the frame sink alone: a step of the whole pipeline would step the sound too.
bool GstFrameSink::stepForward() {
    return m_appsink && gst_element_send_event(
                            m_appsink, gst_event_new_step(GST_FORMAT_BUFFERS, 1, 1.0, TRUE, FALSE));
}

std::function<QImage()> GstFrameSink::pictureGrab() const {
    GstSample *sample = nullptr;
    MediaGraph::ColorBalance balance;
    {
        QMutexLocker lock(&m_mutex);
        if (m_shown && m_shownSample)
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

void GstFrameSink::setBalance(const MediaGraph::ColorBalance &balance) {
    QMutexLocker lock(&m_mutex);
    QMutexLocker converterLock(&m_converter->mutex);
    m_converter->converter.setBalance(balance);
}

void GstFrameSink::remakeFrame() {
    QMutexLocker lock(&m_mutex);
    if (m_mailbox && m_shown && m_shownSample)
        post(m_shownSample);
}

// Automatic and Off both pass progressive pictures through untouched, so
// between them a progressive file needs no new preroll: the deinterlacer keeps
// its mode until the file is unloaded, or until its input turns interlaced
// (deinterlacingStale).
bool GstFrameSink::chooseDeinterlacing(Deinterlacing mode, bool loaded) {
    if (mode == m_deinterlacing)
        return false;
    m_deinterlacing = mode;
    const auto passesProgressive = [](Deinterlacing m) { return m != Deinterlacing::On; };
    if (!loaded) {
        applyDeinterlacing();
        return false;
    }
    if (!m_interlacedInput && passesProgressive(mode) &&
        passesProgressive(m_appliedDeinterlacing)) {
        m_deinterlacingStale = mode != m_appliedDeinterlacing;
        return false;
    }
    return true;
}

void GstFrameSink::applyDeinterlacing() {
    m_appliedDeinterlacing = m_deinterlacing;
    m_deinterlacingStale = false;
    if (!m_deinterlace)
        return;
    const char *name = m_deinterlacing == Deinterlacing::On    ? "interlaced"
                       : m_deinterlacing == Deinterlacing::Off ? "disabled"
                                                               : "auto";
    gst_util_set_object_arg(G_OBJECT(m_deinterlace), "mode", name);
}

void GstFrameSink::deliver(GstSample *sample) {
    QMutexLocker lock(&m_mutex);
    gst_sample_ref(sample);
    if (m_shownSample)
        gst_sample_unref(m_shownSample);
    m_shownSample = sample;
    if (m_mailbox && m_shown)
        post(sample);
}

void GstFrameSink::setNativeCaps(const GstCaps *caps) {
    GstVideoInfo info;
    const bool known = gst_video_info_from_caps(&info, caps) && info.fps_n > 0 && info.fps_d > 0;
    QMutexLocker lock(&m_mutex);
    m_nativeSize = gstvideo::displaySize(caps);
    m_frameDuration =
        known ? gst_util_uint64_scale_int(GST_SECOND, info.fps_d, info.fps_n) / kNsPerRefTime : 0;
}

void GstFrameSink::offerOverlays(GstQuery *query) {
    GstCaps *caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    QMutexLocker lock(&m_mutex);
    const FrameMailbox::View view = m_mailbox ? m_mailbox->view() : FrameMailbox::View();
    gstoverlay::offerOverlays(query, wholeShownSize(caps ? gstvideo::displaySize(caps) : QSize(),
                                                    view.source, view.size));
}

void GstFrameSink::noteInput(bool interlaced) {
    m_interlacedInput = interlaced;
    if (interlaced)
        emit inputTurnedInterlaced();
}

void GstFrameSink::post(GstSample *sample) {
    m_mailbox->post(std::make_shared<gstvideo::SampledPicture>(sample, m_converter));
}
