#include "gst/GstPreviewSource.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <QLoggingCategory>
#include <QMetaObject>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/gstvideodecoder.h>
#include <gst/video/video.h>

#include "gst/GstFileUri.h"
#include "gst/elements/GstElements.h"
#include "gst/watches/GstProgramStreamSeeks.h"

Q_LOGGING_CATEGORY(lcPreview, "qims.graph.preview", QtWarningMsg)

namespace {

// playbin's GST_PLAY_FLAG_VIDEO and GST_PLAY_FLAG_NATIVE_VIDEO: the video stream
// alone, with no converters of playbin's own before our scaler.
constexpr guint kPlayFlags = (1u << 0) | (1u << 6);
// A damaged file may never preroll; its previews are then given up.
constexpr GstClockTime kPrerollTimeout = 10 * GST_SECOND;
// How long the GUI thread waits for a preview thread to let go of its pipeline.
constexpr std::chrono::milliseconds kStopBound{500};

// The largest reduction (1/2, 1/4) a decoder may decode at that still leaves at
// least `width` pixels across. Codecs without reduced decoding ignore it.
GstPadProbeReturn chooseReducedSize(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps *caps = nullptr;
    gst_event_parse_caps(event, &caps);
    int codedWidth = 0;
    if (caps && gst_caps_get_size(caps) > 0 &&
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &codedWidth)) {
        const int width = GPOINTER_TO_INT(data);
        int reduction = 0;
        while (reduction < 2 && (codedWidth >> (reduction + 1)) >= width)
            ++reduction;
        GstElement *decoder = gst_pad_get_parent_element(pad);
        if (decoder) {
            g_object_set(decoder, "lowres", reduction, nullptr);
            gst_object_unref(decoder);
        }
    }
    return GST_PAD_PROBE_OK;
}

// A decoder that holds a picture back until it has the next one (reordering,
// or a frame of delay) would decode two or three frames for every preview.
// After the first keyframe that follows a seek, the stream ends for it
// instead: it gives the keyframe's picture out at once and decodes no more
// until the next seek's flush.
enum class KeyframeWatch { Waiting, Passed, Ended };

GstPadProbeReturn endAfterKeyframe(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
    // The pad's stream lock keeps its buffers and flushes apart.
    auto &watch = *static_cast<KeyframeWatch *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP)
            watch = KeyframeWatch::Waiting;
        return GST_PAD_PROBE_OK;
    }
    switch (watch) {
    case KeyframeWatch::Waiting:
        if (!GST_BUFFER_FLAG_IS_SET(GST_PAD_PROBE_INFO_BUFFER(info), GST_BUFFER_FLAG_DELTA_UNIT))
            watch = KeyframeWatch::Passed;
        return GST_PAD_PROBE_OK;
    case KeyframeWatch::Passed:
        watch = KeyframeWatch::Ended;
        gst_pad_send_event(pad, gst_event_new_eos());
        return GST_PAD_PROBE_DROP;
    case KeyframeWatch::Ended:
        break;
    }
    return GST_PAD_PROBE_DROP;
}

// Streams other than video are left undecoded (playbin drops them).
gboolean decodeVideoOnly(GstElement *, GstPad *, GstCaps *caps, gpointer) {
    const GstStructure *structure =
        gst_caps_get_size(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
    return !structure || !g_str_has_prefix(gst_structure_get_name(structure), "audio/");
}

// Every element playbin makes: sound left undecoded, a short read-ahead (each seek
// throws it away), one thread per decoder, and reduced decoding.
void setUpElement(GstElement *, GstElement *element, gpointer data) {
    gstwatch::mendProgramStreamSeeks(element, {});
    GObjectClass *type = G_OBJECT_GET_CLASS(element);
    if (g_signal_lookup("autoplug-continue", G_OBJECT_TYPE(element)))
        g_signal_connect(element, "autoplug-continue", G_CALLBACK(&decodeVideoOnly), nullptr);
    if (g_object_class_find_property(type, "max-size-time") &&
        g_object_class_find_property(type, "max-size-buffers") && GST_IS_BIN(element)) {
        g_object_set(element, "max-size-time", static_cast<guint64>(200 * GST_MSECOND),
                     "max-size-buffers", 4u, nullptr);
    }
    if (g_object_class_find_property(type, "max-threads"))
        g_object_set(element, "max-threads", 1, nullptr);
    if (g_object_class_find_property(type, "lowres")) {
        if (GstPad *pad = gst_element_get_static_pad(element, "sink")) {
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &chooseReducedSize, data,
                              nullptr);
            gst_object_unref(pad);
        }
    }
    if (GST_IS_VIDEO_DECODER(element)) {
        if (GstPad *pad = gst_element_get_static_pad(element, "sink")) {
            gst_pad_add_probe(
                pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                &endAfterKeyframe, new KeyframeWatch(KeyframeWatch::Waiting),
                [](gpointer watch) { delete static_cast<KeyframeWatch *>(watch); });
            gst_object_unref(pad);
        }
    }
}

// Scaler, converter and sink: pictures `width` across with square pixels, in the
// byte order of QImage::Format_ARGB32, held as the preroll picture.
GstElement *createSink(int width, GstElement *&appsink) {
    GstElement *bin = gst_bin_new("preview-video");
    GstElement *scale = gst_element_factory_make("videoscale", nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    appsink = gst_element_factory_make("appsink", "preview-sink");
    if (!scale || !convert || !appsink) {
        for (GstElement *element : {bin, scale, convert, appsink})
            if (element)
                gst_object_unref(element);
        appsink = nullptr;
        return nullptr;
    }
    g_object_set(scale, "n-threads", 1u, nullptr);
    g_object_set(convert, "n-threads", 1u, nullptr);
    GstCaps *caps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT,
                            width, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(appsink, "caps", caps, "sync", FALSE, "qos", FALSE, "max-buffers", 1u, "drop",
                 TRUE, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(bin), scale, convert, appsink, nullptr);
    gst_element_link_many(scale, convert, appsink, nullptr);
    GstPad *pad = gst_element_get_static_pad(scale, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    return bin;
}

// The stream time of the sample's picture in 100 ns units; `fallback` when unknown.
RefTime streamTime(GstSample *sample, RefTime fallback) {
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    const GstSegment *segment = sample ? gst_sample_get_segment(sample) : nullptr;
    if (!buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer))
        return fallback;
    const guint64 time =
        gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    return time == GST_CLOCK_TIME_NONE ? fallback : static_cast<RefTime>(time / kNsPerRefTime);
}

QImage toImage(GstSample *sample) {
    GstVideoInfo info;
    if (!sample || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return {};
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return {};
    QImage image(GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                 QImage::Format_ARGB32);
    const auto *source = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto rowBytes = static_cast<size_t>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(source + static_cast<ptrdiff_t>(y) * stride, rowBytes, image.scanLine(y));
    gst_video_frame_unmap(&frame);
    return image;
}

} // namespace

// One file's pipeline and the thread that drives it. Requests and the stop reach
// the thread through the pipeline's bus, where it waits for everything else too.
class GstPreviewSource::Worker {
public:
    Worker(GstPreviewSource *owner, quint64 generation, const QString &path, int width)
        : m_owner(owner), m_generation(generation), m_path(path), m_width(width) {
        build();
        m_thread = std::thread([this] {
            run();
            bool orphaned = false;
            {
                std::lock_guard lock(m_mutex);
                m_finished = true;
                orphaned = m_orphaned;
            }
            m_finishedChanged.notify_all();
            if (orphaned)
                delete this;
        });
    }

    // Stops `worker` and waits at most kStopBound for its thread. A thread stuck
    // in a damaged file's pipeline is left to finish and free the worker itself.
    static void retire(std::unique_ptr<Worker> worker) {
        {
            std::lock_guard lock(worker->m_mutex);
            worker->m_stop = true;
        }
        worker->wake();
        std::unique_lock lock(worker->m_mutex);
        if (!worker->m_finishedChanged.wait_for(lock, kStopBound,
                                                [&] { return worker->m_finished; })) {
            qCWarning(lcPreview) << "the preview pipeline of" << worker->m_path
                                 << "did not stop in time and was left to itself";
            worker->m_orphaned = true;
            worker->m_thread.detach();
            worker.release();
        }
    }

    ~Worker() {
        if (m_thread.joinable())
            m_thread.join();
        if (m_bus)
            gst_object_unref(m_bus);
        if (m_pipeline)
            gst_object_unref(m_pipeline);
    }

    const QString &path() const { return m_path; }

    void request(RefTime position) {
        if (!m_pipeline) {
            answer(position, {}, position);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_job = position;
        }
        wake();
    }

private:
    enum class Wait { Prerolled, Failed, Stopped };

    void build() {
        const QByteArray uri = gsturi::fromPath(m_path).toUtf8();
        GstElement *sink = nullptr;
        m_pipeline = gst_element_factory_make("playbin", "preview");
        GstElement *video = m_pipeline && !uri.isEmpty() ? createSink(m_width, sink) : nullptr;
        if (!video) {
            qCWarning(lcPreview) << "cannot make previews of" << m_path;
            if (m_pipeline)
                gst_object_unref(std::exchange(m_pipeline, nullptr));
            return;
        }
        gst_object_ref_sink(m_pipeline);
        m_sink = sink;
        // With its sound off, playbin still probes for a sound device unless given a sink.
        g_object_set(m_pipeline, "uri", uri.constData(), "flags", kPlayFlags, "video-sink", video,
                     "audio-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
        g_signal_connect(m_pipeline, "element-setup", G_CALLBACK(&setUpElement),
                         GINT_TO_POINTER(m_width));
        m_bus = gst_element_get_bus(m_pipeline);
    }

    void wake() {
        if (m_bus)
            gst_bus_post(m_bus, gst_message_new_application(
                                    nullptr, gst_structure_new_empty("preview-wake")));
    }

    bool stopping() {
        std::lock_guard lock(m_mutex);
        return m_stop;
    }

    // Waits for the pipeline's preroll (after the start or a flushing seek).
    Wait waitForPreroll() {
        const gint64 deadline = g_get_monotonic_time() + kPrerollTimeout / GST_USECOND;
        for (;;) {
            const gint64 left = deadline - g_get_monotonic_time();
            if (left <= 0)
                return Wait::Failed;
            GstMessage *message = gst_bus_timed_pop(m_bus, left * GST_USECOND);
            if (!message)
                return Wait::Failed;
            const GstMessageType type = GST_MESSAGE_TYPE(message);
            const bool ours = GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline);
            gst_message_unref(message);
            if (stopping())
                return Wait::Stopped;
            if (type == GST_MESSAGE_ERROR)
                return Wait::Failed;
            if (type == GST_MESSAGE_ASYNC_DONE && ours)
                return Wait::Prerolled;
        }
    }

    // The picture at `position`, null when there is none, and its own time.
    QImage pictureAt(RefTime position, RefTime &shownTime, bool &usable, bool &stopped) {
        const gint64 ns = std::max<RefTime>(position, 0) * kNsPerRefTime;
        const auto flags =
            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE);
        if (!gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, flags, ns))
            return {};
        switch (waitForPreroll()) {
        case Wait::Stopped:
            stopped = true;
            return {};
        case Wait::Failed:
            usable = false;
            return {};
        case Wait::Prerolled:
            break;
        }
        GstSample *sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(m_sink), 0);
        QImage picture = toImage(sample);
        shownTime = streamTime(sample, position);
        if (sample)
            gst_sample_unref(sample);
        return picture;
    }

    void run() {
        if (!m_pipeline)
            return; // every request is answered at once
        bool usable =
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
        bool stopped = false;
        if (usable) {
            const Wait started = waitForPreroll();
            stopped = started == Wait::Stopped;
            usable = started == Wait::Prerolled;
        }
        while (!stopped) {
            std::optional<RefTime> job;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop)
                    break;
                job = std::exchange(m_job, std::nullopt);
            }
            if (!job) {
                if (GstMessage *message = gst_bus_timed_pop(m_bus, GST_CLOCK_TIME_NONE))
                    gst_message_unref(message);
                continue;
            }
            RefTime shownTime = *job;
            const QImage picture = usable ? pictureAt(*job, shownTime, usable, stopped) : QImage();
            if (!stopped)
                answer(*job, picture, shownTime);
        }
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    }

    void answer(RefTime position, const QImage &picture, RefTime shownTime) {
        QMetaObject::invokeMethod(
            m_owner,
            [owner = m_owner, generation = m_generation, path = m_path, position, picture,
             shownTime] {
                if (generation == owner->m_generation)
                    emit owner->pictureReady(path, position, picture, shownTime);
            },
            Qt::QueuedConnection);
    }

    GstPreviewSource *const m_owner;
    const quint64 m_generation;
    const QString m_path;
    const int m_width;
    GstElement *m_pipeline = nullptr;
    GstElement *m_sink = nullptr; // owned by the pipeline
    GstBus *m_bus = nullptr;
    std::mutex m_mutex;
    std::optional<RefTime> m_job; // the newest request not yet taken
    bool m_stop = false;
    bool m_finished = false; // the thread is done with the pipeline
    bool m_orphaned = false; // the thread frees the worker when done
    std::condition_variable m_finishedChanged;
    std::thread m_thread;
};

GstPreviewSource::GstPreviewSource(int width, QObject *parent)
    : PreviewSource(parent), m_width(width) {
    gstelements::registerAll();
}

GstPreviewSource::~GstPreviewSource() {
    release();
}

void GstPreviewSource::request(const QString &path, RefTime position) {
    if (m_worker && m_worker->path() != path)
        release();
    if (!m_worker)
        m_worker = std::make_unique<Worker>(this, m_generation, path, m_width);
    m_worker->request(position);
}

void GstPreviewSource::release() {
    if (m_worker)
        Worker::retire(std::move(m_worker));
    ++m_generation;
}
