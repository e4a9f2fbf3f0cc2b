#include "gst/GstMediaGraph.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <gst/app/gstappsink.h>
#include <gst/audio/streamvolume.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "gst/GstAssScript.h"
#include "gst/GstAudioOutput.h"
#include "gst/GstAvVideoDecoder.h"
#include "gst/GstAviCodecMap.h"
#include "gst/GstFileUri.h"
#include "gst/GstInterlacedPictures.h"
#include "gst/GstLateQuality.h"
#include "gst/GstMidiCheck.h"
#include "gst/GstOverlays.h"
#include "gst/GstPassingKeyframe.h"
#include "gst/GstProgramStreamSeeks.h"
#include "gst/GstSampledPicture.h"
#include "gst/GstSeeker.h"
#include "gst/GstSubtitleTypes.h"
#include "gst/GstUnseenPictures.h"
#include "gst/GstVideoFrames.h"
#include "video/FrameMailbox.h"

// Debug messages show only when asked for (QT_LOGGING_RULES="qims.*.debug=true").
Q_LOGGING_CATEGORY(lcGraph, "qims.graph", QtWarningMsg)

namespace {

constexpr gint64 kPrerollWaitUs = 5 * G_USEC_PER_SEC;
constexpr int kSilence = -10000;
// Jumps at least this far show the keyframe before the target while the exact
// frame is decoded; nearer, that keyframe may lie behind the present picture.
constexpr RefTime kKeyframeFirstDistance = 100'000'000; // 10 s
// playbin's GST_PLAY_FLAG_NATIVE_VIDEO would leave out its converters ahead of
// our sink, and with them its subtitle overlay. They pass pictures through
// untouched, as our sink takes the decoders' formats at any size. Its own
// deinterlacer and colour balance stay out: our video filter has both.
constexpr guint kPlayFlagNativeVideo = 1u << 6;
constexpr guint kPlayFlagDeinterlace = 1u << 9;
constexpr guint kPlayFlagSoftColorBalance = 1u << 10;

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

// For streams that carry no length (MP3 without a Xing header) until enough of
// them has been parsed: the file's size at the audio stream's bit rate.
RefTime estimateDuration(GstElement *playbin, const QString &path) {
    GstTagList *tags = nullptr;
    g_signal_emit_by_name(playbin, "get-audio-tags", 0, &tags);
    if (!tags)
        return -1;
    guint bitrate = 0;
    if (!gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &bitrate))
        gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &bitrate);
    gst_tag_list_unref(tags);
    const qint64 bytes = QFileInfo(path).size();
    if (bitrate == 0 || bytes <= 0)
        return -1;
    return static_cast<RefTime>(gst_util_uint64_scale(static_cast<guint64>(bytes),
                                                      8 * GST_SECOND / kNsPerRefTime, bitrate));
}

// A file GStreamer's MIDI parser would never finish with (see GstMidiCheck.h).
bool midiParserWouldSpin(const QString &path) {
    constexpr qint64 kLargestMidiFile = 16 * 1024 * 1024;
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestMidiFile || file.peek(4) != "MThd")
        return false;
    return !gstmidi::tracksArePlayable(file.readAll());
}

} // namespace

struct GstMediaGraph::Callbacks {
    static gboolean busMessage(GstBus *, GstMessage *message, gpointer self) {
        static_cast<GstMediaGraph *>(self)->handleBusMessage(message);
        return G_SOURCE_CONTINUE;
    }

    static GstFlowReturn newSample(GstAppSink *sink, gpointer self) {
        if (GstSample *sample = gst_app_sink_pull_sample(sink)) {
            static_cast<GstMediaGraph *>(self)->deliver(sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }

    static GstFlowReturn newPreroll(GstAppSink *sink, gpointer self) {
        if (GstSample *sample = gst_app_sink_pull_preroll(sink)) {
            static_cast<GstMediaGraph *>(self)->deliver(sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }

    // Notes whether the deinterlacer's input is interlaced; see setDeinterlacing().
    static GstPadProbeReturn deinterlacerInput(GstPad *, GstPadProbeInfo *info, gpointer self) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
            return GST_PAD_PROBE_OK;
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        GstVideoInfo video;
        const bool interlaced =
            caps && gst_video_info_from_caps(&video, caps) && GST_VIDEO_INFO_IS_INTERLACED(&video);
        auto *graph = static_cast<GstMediaGraph *>(self);
        graph->m_interlacedInput = interlaced;
        if (interlaced)
            QMetaObject::invokeMethod(graph, &GstMediaGraph::applyStaleDeinterlacing,
                                      Qt::QueuedConnection);
        return GST_PAD_PROBE_OK;
    }

    static void elementAdded(GstBin *, GstBin *, GstElement *element, gpointer self) {
        auto *graph = static_cast<GstMediaGraph *>(self);
        gstps::watchSeeks(element);
        if (gstunseen::isVideoDecoder(element)) {
            gstunseen::skipUnreferenced(element);
            graph->m_keyframes->watch(element);
        }
        graph->subtitleElementAdded(element);
    }

    static GstPadProbeReturn sinkQuery(GstPad *, GstPadProbeInfo *info, gpointer self) {
        GstQuery *query = GST_PAD_PROBE_INFO_QUERY(info);
        if (GST_QUERY_TYPE(query) == GST_QUERY_ALLOCATION) {
            // Every picture is read through gst_video_frame_map.
            gstvideo::readPlaneLayouts(query);
            static_cast<GstMediaGraph *>(self)->offerOverlays(query);
        }
        return GST_PAD_PROBE_OK;
    }

    static GstPadProbeReturn converterEvent(GstPad *, GstPadProbeInfo *info, gpointer self) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps *caps = nullptr;
            gst_event_parse_caps(event, &caps);
            static_cast<GstMediaGraph *>(self)->setNativeCaps(caps);
        }
        return GST_PAD_PROBE_OK;
    }
};

GstMediaGraph::GstMediaGraph(QObject *parent)
    : MediaGraph(parent),
      m_keyframes(std::make_unique<GstPassingKeyframe>([this](GstSample *s) { deliver(s); })) {
    if (!gst_is_initialized()) {
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error))
            qCWarning(lcGraph) << "GStreamer is unusable:" << (error ? error->message : "");
        g_clear_error(&error);
    }
    if (gst_is_initialized()) {
        gstavi::registerCodecMap();
        gstavdec::registerVideoDecoder();
        gstsubtitle::registerTypeFinders();
        gstass::registerScriptParser();
    }
}

GstMediaGraph::~GstMediaGraph() {
    QObject::disconnect(m_viewConnection);
    if (!m_playbin)
        return;
    unload();
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_remove_watch(bus);
    gst_object_unref(bus);
    m_seeker.reset();
    gst_object_unref(m_playbin);
}

void GstMediaGraph::setVideoOutput(FrameMailbox *mailbox) {
    QObject::disconnect(m_viewConnection);
    {
        QMutexLocker lock(&m_sinkMutex);
        m_mailbox = mailbox;
    }
    if (mailbox)
        m_viewConnection =
            connect(mailbox, &FrameMailbox::viewChanged, this, &GstMediaGraph::viewChanged);
}

MediaGraph::State GstMediaGraph::state() const {
    if (!m_playbin)
        return NoGraph;
    return m_rendered ? m_intent : Stopped;
}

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
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        sinkPad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH),
        &Callbacks::sinkQuery, this, nullptr);
    gstqos::passLateQualityOnly(sinkPad);
    gst_object_unref(sinkPad);

    gst_bin_add_many(GST_BIN(bin), convert, sink, nullptr);
    gst_element_link(convert, sink);
    m_frameSink = sink;
    GstPad *pad = gst_element_get_static_pad(convert, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Callbacks::converterEvent, this,
                      nullptr);
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    return bin;
}

void GstMediaGraph::setActive(bool active) {
    if (active == this->active())
        return;
    if (active) {
        // Named for whoever inspects the process's pipelines (debug logs, and the
        // graph drawings GStreamer writes when GST_DEBUG_DUMP_DOT_DIR is set).
        const QByteArray name = QStringLiteral("FilterGraph %1 pid %2")
                                    .arg(reinterpret_cast<quintptr>(this), 0, 16)
                                    .arg(QCoreApplication::applicationPid(), 0, 16)
                                    .toUtf8();
        m_playbin = gst_element_factory_make("playbin", name.constData());
        if (!m_playbin) {
            qCWarning(lcGraph) << "playbin is missing";
            return;
        }
        gst_object_ref_sink(m_playbin);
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
        if (GstElement *filter = createAudioFilter())
            g_object_set(m_playbin, "audio-filter", filter, nullptr);
        g_signal_connect(m_playbin, "deep-element-added", G_CALLBACK(&Callbacks::elementAdded),
                         this);
        m_seeker = std::make_unique<GstSeeker>(m_playbin, m_keyframes.get());
        for (GstElement *sink : {video, audio})
            if (sink)
                m_seeker->stampEnds(sink);
        // Queued: the seeker reports from its own thread.
        connect(m_seeker.get(), &GstSeeker::seekCompleted, this, &GstMediaGraph::finishSeek);
        GstBus *bus = gst_element_get_bus(m_playbin);
        gst_bus_add_watch(bus, &Callbacks::busMessage, this);
        gst_object_unref(bus);
        emit activeChanged(true);
        emit stateChanged(state());
        return;
    }
    unload();
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_remove_watch(bus);
    gst_object_unref(bus);
    m_seeker.reset();
    gst_object_unref(m_playbin);
    m_playbin = nullptr;
    m_deinterlace = nullptr;
    {
        // The next graph starts from the picture's own colours, as a new one always has.
        QMutexLocker lock(&m_sinkMutex);
        QMutexLocker converterLock(&m_converter->mutex);
        m_converter->converter.setBalance({});
    }
    m_frameSink = nullptr;
    emit activeChanged(false);
    emit stateChanged(state());
}

// Back to an empty graph: no seek left to send, the pipeline in NULL (which
// also drops every message still on the bus) and no picture.
void GstMediaGraph::unload() {
    m_seeker->cancel();
    {
        QMutexLocker lock(&m_sinkMutex);
        m_showPicture = false;
    }
    gst_element_set_state(m_playbin, GST_STATE_NULL);
    {
        QMutexLocker lock(&m_sinkMutex);
        m_nativeSize = QSize();
        m_frameDuration = 0;
        if (m_shownSample)
            gst_sample_unref(std::exchange(m_shownSample, nullptr));
        if (m_mailbox)
            m_mailbox->reset();
    }
    ++m_generation;
    m_rendered = false;
    m_interlacedInput = false;
    applyDeinterlacing();
    m_hasAudio = false;
    m_intent = Stopped;
    m_atEnd = false;
    m_completionRaised = false;
    m_completionOnRun = false;
    m_latestSeek = GST_SEQNUM_INVALID;
    m_seekPending = false;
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
    const State before = state();
    unload();
    if (state() != before)
        emit stateChanged(state());
    emit chaptersChanged();
}

bool GstMediaGraph::renderFile(const QString &path) {
    if (!m_playbin)
        return false;
    const State before = state();
    unload();
    m_failure = Failure::None;
    const QByteArray uri = gsturi::fromPath(path).toUtf8();
    if (uri.isEmpty()) {
        m_failure = Failure::NotFound;
    } else if (midiParserWouldSpin(path)) {
        m_failure = Failure::NotMedia;
    } else {
        g_object_set(m_playbin, "uri", uri.constData(), nullptr);
        chooseSubtitleFile(path);
        // Each file starts at full level, as a newly built graph does.
        gst_stream_volume_set_volume(GST_STREAM_VOLUME(m_playbin), GST_STREAM_VOLUME_FORMAT_LINEAR,
                                     1.0);
        m_rendered = waitForPreroll();
        // A subtitle file that cannot be read costs only its subtitles.
        if (!m_rendered && !m_subtitleUri.isEmpty()) {
            unload();
            m_failure = Failure::None;
            m_subtitleUri.clear();
            g_object_set(m_playbin, "suburi", nullptr, nullptr);
            m_rendered = waitForPreroll();
        }
    }
    if (!m_rendered) {
        qCDebug(lcGraph) << "cannot render" << path;
        unload();
        if (state() != before)
            emit stateChanged(state());
        return false;
    }
    // Program streams start at their first time stamp (half a second, say);
    // positions count from the start of the media.
    gint64 start = 0;
    if (gst_element_query_position(m_playbin, GST_FORMAT_TIME, &start) && start > 0)
        m_streamStart = start / kNsPerRefTime;
    gint audioStreams = 0;
    gint videoStreams = 0;
    g_object_get(m_playbin, "n-audio", &audioStreams, "n-video", &videoStreams, nullptr);
    m_hasAudio = audioStreams > 0;
    RefTime length = -1;
    if (!stopPosition(length) && m_hasAudio && videoStreams == 0)
        m_duration = estimateDuration(m_playbin, path);
    chooseFirstSubtitleTrack();
    GST_DEBUG_BIN_TO_DOT_FILE(GST_BIN(m_playbin), GST_DEBUG_GRAPH_SHOW_ALL,
                              GST_OBJECT_NAME(m_playbin));
    // The speed holds from file to file; a rate comes only with a seek.
    if (m_rate != 1.0)
        setPositions(0);
    emit stateChanged(state());
    const QSize size = videoSize();
    if (!size.isEmpty())
        emit videoRendered(size);
    emit chaptersChanged();
    return true;
}

// Pauses the pipeline and waits, at most kPrerollWaitUs, for it to preroll or
// fail. Errors are taken off the bus here (the watch never sees them), so that a
// file nobody can play costs no more than its first error.
bool GstMediaGraph::waitForPreroll() {
    const GstStateChangeReturn change = gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_SUCCESS || change == GST_STATE_CHANGE_NO_PREROLL)
        return true;
    GstBus *bus = gst_element_get_bus(m_playbin);
    const gint64 deadline = g_get_monotonic_time() + kPrerollWaitUs;
    bool prerolled = false;
    while (!prerolled && m_failure == Failure::None) {
        const gint64 left = change == GST_STATE_CHANGE_FAILURE
                                ? 0
                                : std::max<gint64>(0, deadline - g_get_monotonic_time());
        GstMessage *message = gst_bus_timed_pop_filtered(
            bus, static_cast<GstClockTime>(left) * 1000,
            static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE |
                                        GST_MESSAGE_TOC));
        if (!message) {
            m_failure = change == GST_STATE_CHANGE_FAILURE ? Failure::Other : Failure::TimedOut;
            break;
        }
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            m_failure = takeError(message);
        else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_TOC)
            takeChapters(message); // the wait drops what it does not take
        else if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_playbin))
            prerolled = true;
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return prerolled && m_failure == Failure::None;
}

void GstMediaGraph::setIntent(State intent) {
    const State before = state();
    m_intent = intent;
    if (state() != before)
        emit stateChanged(state());
}

void GstMediaGraph::run() {
    if (!m_rendered)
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
    if (m_rendered)
        enterState(Paused);
}

// Stopped is intent: the pipeline stays paused so the position can still be
// sought, but no picture is handed on.
void GstMediaGraph::stop() {
    if (m_rendered)
        enterState(Stopped);
}

void GstMediaGraph::enterState(State intent) {
    {
        QMutexLocker lock(&m_sinkMutex);
        const bool wasShown = m_showPicture;
        m_showPicture = intent != Stopped;
        if (!m_showPicture && m_mailbox)
            m_mailbox->reset();
        // A stopped graph that is paused prerolls nothing new: show the picture it holds.
        if (m_showPicture && !wasShown && m_mailbox && m_shownSample)
            post(m_shownSample);
    }
    gst_element_set_state(m_playbin, intent == Running ? GST_STATE_PLAYING : GST_STATE_PAUSED);
    m_stepPending = false;
    setIntent(intent);
}

// Returns once the seek is queued: a flushing seek waits for the streaming
// threads, which the seek thread does instead of the GUI thread.
bool GstMediaGraph::setPositions(RefTime current) {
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
    m_seekPending = true;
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
    else if (!m_seekPending && gst_element_query_position(m_playbin, GST_FORMAT_TIME, &ns) &&
             ns >= 0)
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
    if (!m_rendered || !m_hasAudio)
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
    QMutexLocker lock(&m_sinkMutex);
    return m_nativeSize;
}

void GstMediaGraph::handleBusMessage(GstMessage *message) {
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
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_playbin))
            settleSeek();
        break;
    case GST_MESSAGE_STATE_CHANGED:
        // The pipeline posts one of these after each state change or preroll ends.
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_playbin))
            settleSeek();
        break;
    case GST_MESSAGE_SEGMENT_DONE:
        loopSegmentDone();
        break;
    case GST_MESSAGE_TOC:
        takeChapters(message);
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
    if (!m_seekPending || !m_seeker->idle())
        return;
    if (gst_element_get_state(m_playbin, nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC)
        m_seekPending = false;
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
                              &Callbacks::deinterlacerInput, this, nullptr);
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
// drops every negotiated format, takes the mode, prerolls afresh and is sought
// back to where it stood: the same negotiation as a file rendered in that mode.
// The picture on show stays until the one at the position replaces it.
void GstMediaGraph::prerollAgainWhereItStands() {
    RefTime position = 0;
    currentPosition(position);
    const bool atEnd = m_atEnd;
    const bool completionRaised = m_completionRaised;
    m_seeker->cancel();
    {
        QMutexLocker lock(&m_sinkMutex);
        m_showPicture = false;
    }
    gst_element_set_state(m_playbin, GST_STATE_READY);
    applyDeinterlacing();
    constexpr GstClockTime kWait = kPrerollWaitUs * GST_USECOND;
    bool prerolled =
        gst_element_set_state(m_playbin, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
        gst_element_get_state(m_playbin, nullptr, nullptr, kWait) == GST_STATE_CHANGE_SUCCESS;
    if (prerolled) {
        GstEvent *seek = gst_event_new_seek(
            1.0, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
            GST_SEEK_TYPE_SET, (position + m_streamStart) * kNsPerRefTime, GST_SEEK_TYPE_NONE,
            static_cast<gint64>(GST_CLOCK_TIME_NONE));
        m_latestSeek = gst_event_get_seqnum(seek);
        prerolled =
            gst_element_send_event(m_playbin, seek) &&
            gst_element_get_state(m_playbin, nullptr, nullptr, kWait) == GST_STATE_CHANGE_SUCCESS;
    }
    m_lastPosition = position;
    m_seekPending = false;
    m_atEnd = atEnd;
    m_completionRaised = completionRaised;
    if (prerolled) {
        enterState(m_intent);
        return;
    }
    // It played a moment ago, so hardly ever: playback ends as at an error of the
    // stream, on the picture that was on show.
    qCDebug(lcGraph) << "no preroll after the deinterlace mode changed";
    if (m_failure == Failure::None)
        m_failure = Failure::Broken;
    {
        QMutexLocker lock(&m_sinkMutex);
        if (m_shownSample)
            gst_sample_unref(std::exchange(m_shownSample, nullptr));
    }
    enterState(m_intent);
    m_completionOnRun = true;
    if (m_intent == Running)
        run();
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

QString GstMediaGraph::frameworkName() const {
    gchar *version = gst_version_string();
    const QString name = QString::fromUtf8(version);
    g_free(version);
    return name;
}
