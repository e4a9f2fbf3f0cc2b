// Rendering a file without waiting for it: the request, the thread that checks
// the file and takes the pipeline up, the preroll's end as the bus watch sees
// it, and the calls held until the answer. Opening the file again after a
// stalled seek and rendering a subtitle file in go the same way.
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <gst/audio/streamvolume.h>
#include <gst/gst.h>

#include "core/SubtitleFiles.h"
#include "gst/GstFileUri.h"
#include "gst/GstMediaGraph.h"
#include "gst/GstMidiCheck.h"
#include "gst/GstStateThread.h"

Q_DECLARE_LOGGING_CATEGORY(lcGraph)

namespace {

// What the render's thread posts on the bus once the pipeline's state change returned.
constexpr const char *kStartedMessage = "qims-started";

// For streams that carry no length (MP3 without a Xing header) until enough of
// them has been parsed: the file's size at the audio stream's bit rate.
RefTime estimateDuration(GstElement *playbin, qint64 bytes) {
    GstTagList *tags = nullptr;
    g_signal_emit_by_name(playbin, "get-audio-tags", 0, &tags);
    if (!tags)
        return -1;
    guint bitrate = 0;
    if (!gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &bitrate))
        gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &bitrate);
    gst_tag_list_unref(tags);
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

void GstMediaGraph::renderFile(const QString &path) {
    if (!m_playbin) {
        QMetaObject::invokeMethod(
            this, [this] { emit rendered(false); }, Qt::QueuedConnection);
        return;
    }
    cancelLoad();
    requestRender(path, true, [this](bool ok) { emit rendered(ok); });
}

void GstMediaGraph::requestRender(const QString &path, bool userAsked,
                                  std::function<void(bool)> then) {
    const State before = state();
    unload();
    m_failure = Failure::None;
    m_load = Load{++m_loads, path, before, userAsked, std::move(then)};
    startPreroll();
}

// Everything that reads the file runs on the thread: the MIDI check, the size,
// the subtitle file beside it, and filesrc's opening in the state change.
void GstMediaGraph::startPreroll() {
    const QString path = m_load->path;
    m_tracks.beginRender(path);
    // Each file starts at full level, as a newly built graph does.
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(m_playbin), GST_STREAM_VOLUME_FORMAT_LINEAR,
                                 1.0);
    const QByteArray uri = gsturi::fromPath(path).toUtf8();
    g_object_set(m_playbin, "uri", uri.isEmpty() ? nullptr : uri.constData(), nullptr);
    const QString requested = m_load->retried ? QString() : m_tracks.takeRequestedSubtitle();
    const bool withSubtitles = !m_load->retried;
    const QStringList languages = withSubtitles ? userLanguages() : QStringList();
    auto found = std::make_shared<QString>();
    auto bytes = std::make_shared<qint64>(-1);
    auto playable = std::make_shared<bool>(true);
    GstElement *playbin = m_playbin;
    const unsigned id = m_load->id;
    m_prerollTimer.start();
    m_starting = std::make_unique<GstStateThread>(
        m_playbin, GST_STATE_PAUSED,
        [=] {
            if (uri.isEmpty())
                return false;
            *playable = !midiParserWouldSpin(path);
            *bytes = QFileInfo(path).size();
            *found = !withSubtitles        ? QString()
                     : requested.isEmpty() ? companionSubtitleFile(path, languages)
                                           : requested;
            const QByteArray subtitleUri = gsturi::fromPath(*found).toUtf8();
            g_object_set(playbin, "suburi", found->isEmpty() ? nullptr : subtitleUri.constData(),
                         nullptr);
            return *playable;
        },
        [=](GstStateChangeReturn change) {
            GstStructure *report = gst_structure_new(
                kStartedMessage, "id", G_TYPE_UINT, id, "change", G_TYPE_INT, change, "playable",
                G_TYPE_BOOLEAN, *playable && !uri.isEmpty(), "not-found", G_TYPE_BOOLEAN,
                uri.isEmpty(), "bytes", G_TYPE_INT64, *bytes, "subtitles", G_TYPE_STRING,
                found->toUtf8().constData(), nullptr);
            // After every message of the state change on the bus.
            gst_element_post_message(playbin,
                                     gst_message_new_application(GST_OBJECT(playbin), report));
        });
}

bool GstMediaGraph::takeLoadMessage(GstMessage *message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE &&
        GST_MESSAGE_SRC(message) == GST_OBJECT(m_playbin)) {
        m_load->prerolled = true;
        advanceLoad();
        return true;
    }
    const GstStructure *report = gst_message_get_structure(message);
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_APPLICATION || !report ||
        !gst_structure_has_name(report, kStartedMessage))
        return false;
    guint id = 0;
    gst_structure_get_uint(report, "id", &id);
    if (id != m_load->id)
        return true;
    gboolean playable = FALSE;
    gboolean notFound = FALSE;
    gst_structure_get(report, "change", G_TYPE_INT, &m_load->change, "playable", G_TYPE_BOOLEAN,
                      &playable, "not-found", G_TYPE_BOOLEAN, &notFound, "bytes", G_TYPE_INT64,
                      &m_load->bytes, nullptr);
    m_tracks.takeSubtitleFile(QString::fromUtf8(gst_structure_get_string(report, "subtitles")));
    m_load->started = true;
    if (!playable && m_failure == Failure::None)
        m_failure = notFound ? Failure::NotFound : Failure::NotMedia;
    advanceLoad();
    return true;
}

// The state change's errors come before the thread's report on the bus, so a
// failed change with no error of its own is something else.
void GstMediaGraph::advanceLoad() {
    if (!m_load->started)
        return;
    if (m_load->change == GST_STATE_CHANGE_FAILURE && m_failure == Failure::None)
        m_failure = Failure::Other;
    if (m_failure != Failure::None)
        failLoad();
    else if (m_load->prerolled || m_load->change == GST_STATE_CHANGE_SUCCESS ||
             m_load->change == GST_STATE_CHANGE_NO_PREROLL)
        finishLoad(true);
}

// A subtitle file that cannot be read costs only its subtitles.
void GstMediaGraph::failLoad() {
    if (m_load->retried || m_tracks.subtitleFile().isEmpty()) {
        finishLoad(false);
        return;
    }
    Load load = std::move(*m_load);
    m_load.reset();
    unload();
    m_failure = Failure::None;
    load.retried = true;
    load.started = false;
    load.prerolled = false;
    m_load = std::move(load);
    startPreroll();
}

void GstMediaGraph::finishLoad(bool ok) {
    m_prerollTimer.stop();
    Load load = std::move(*m_load);
    m_load.reset();
    if (!ok) {
        qCDebug(lcGraph) << "cannot render" << m_tracks.renderedPath() << "failure"
                         << static_cast<int>(m_failure);
        unload();
        if (state() != load.before)
            emit stateChanged(state());
        load.then(false);
        releaseHeld();
        return;
    }
    m_starting.reset();
    m_rendered = true;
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
        m_duration = estimateDuration(m_playbin, load.bytes);
    m_tracks.chooseFirstSubtitleTrack();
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
    load.then(true);
    releaseHeld();
}

void GstMediaGraph::cancelLoad() {
    m_held.clear();
    if (!m_load)
        return;
    m_prerollTimer.stop();
    const bool answer = m_load->userAsked;
    m_load.reset();
    if (answer)
        emit rendered(false);
}

bool GstMediaGraph::hold(std::function<void()> call) {
    if (!busy())
        return false;
    m_held.push_back(std::move(call));
    return true;
}

// A held call may make the graph busy again (a subtitle file rendered in): the
// rest wait for that too.
void GstMediaGraph::releaseHeld() {
    while (!busy() && !m_held.empty()) {
        const std::function<void()> call = std::move(m_held.front());
        m_held.erase(m_held.begin());
        call();
    }
}

void GstMediaGraph::reopenAt(RefTime position, bool seekStuck) {
    qCWarning(lcGraph) << "a seek did not settle: opening the file again";
    const State intent = m_intent;
    const RefTime delay = m_tracks.subtitleDelay();
    int centibels = 0;
    const bool audible = volume(centibels);
    if (seekStuck) {
        qCWarning(lcGraph) << "a pipeline did not stop in time and was left to itself";
        GstStateThread stop(m_playbin, GST_STATE_NULL);
        abandonPipeline(stop);
    }
    m_tracks.requestSubtitleFile(m_tracks.subtitleFile());
    // The same file goes on where it was, at the level and with the subtitles
    // it had; the audio track is the file's first again.
    requestRender(m_tracks.renderedPath(), false, [=, this](bool reopened) {
        if (reopened) {
            if (audible)
                setVolume(centibels);
            m_tracks.moveCues(delay);
            setPositions(position);
            if (intent != Stopped)
                enterState(intent);
        }
        emit seekRecovered(reopened);
    });
}

// playbin takes a subtitle file only with the media, so the file is rendered
// again with it, at the same position and state and with the same audio track
// and delay. A file that adds no subtitles leaves the one shown before.
bool GstMediaGraph::loadSubtitleFile(const QString &path) {
    if (hold([this, path] {
            if (!loadSubtitleFile(path))
                emit subtitleFileLoaded(path, false);
        }))
        return true;
    if (!m_rendered || !QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
        return false;
    RefTime position = 0;
    currentPosition(position);
    const State intent = m_intent;
    const int audio = audioTrack();
    const RefTime delay = m_tracks.subtitleDelay();
    const QString media = m_tracks.renderedPath();
    const QString previous = m_tracks.subtitleFile();
    const auto renderWith = [=, this](const QString &subtitles, std::function<void(bool)> then) {
        m_tracks.requestSubtitleFile(subtitles);
        requestRender(media, false, [=, this](bool ok) {
            if (ok) {
                setAudioTrack(audio);
                // One seek brings the picture back and sends the cues moved.
                m_tracks.moveCues(delay);
                if (position > 0 || delay != 0)
                    setPositions(position);
                if (intent != Stopped)
                    enterState(intent);
            }
            then(ok);
        });
    };
    renderWith(path, [=, this](bool ok) {
        // A file GStreamer takes for something else renders but adds no subtitles.
        if (!ok || m_tracks.showsSubtitleFile() || previous.isEmpty())
            emit subtitleFileLoaded(path, ok && m_tracks.showsSubtitleFile());
        else
            renderWith(previous, [this, path](bool) { emit subtitleFileLoaded(path, false); });
    });
    return true;
}
