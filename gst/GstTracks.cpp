// The graph's audio and subtitle tracks: playbin's streams and their tags, the
// subtitle file loaded beside the media, and the subtitle delay.
#include <algorithm>
#include <atomic>
#include <utility>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QUrl>
#include <gst/gst.h>

#include "core/SubtitleFiles.h"
#include "gst/GstFileCues.h"
#include "gst/GstFileUri.h"
#include "gst/GstMediaGraph.h"
#include "gst/GstMediaGraphLink.h"

namespace {

// playbin's GST_PLAY_FLAG_TEXT: the subtitle overlay draws the chosen track.
constexpr guint kPlayFlagText = 1u << 2;

QString tagText(const GstTagList *tags, const char *tag) {
    gchar *value = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &value))
        return {};
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

// The streams' tags as playbin gathered them; `kind` is "audio" or "text".
QList<MediaGraph::Track> tracksOf(GstElement *playbin, const char *kind) {
    QList<MediaGraph::Track> tracks;
    if (!playbin)
        return tracks;
    const QByteArray count = QByteArray("n-") + kind;
    const QByteArray signal = QByteArray("get-") + kind + "-tags";
    gint streams = 0;
    g_object_get(playbin, count.constData(), &streams, nullptr);
    for (gint index = 0; index < streams; ++index) {
        GstTagList *tags = nullptr;
        g_signal_emit_by_name(playbin, signal.constData(), index, &tags);
        tracks.append({tagText(tags, GST_TAG_LANGUAGE_CODE), tagText(tags, GST_TAG_TITLE)});
        if (tags)
            gst_tag_list_unref(tags);
    }
    return tracks;
}

// The stream's start event says whether its file marks it to be shown.
bool markedDefault(GstElement *playbin, int index) {
    GstPad *pad = nullptr;
    g_signal_emit_by_name(playbin, "get-text-pad", index, &pad);
    if (!pad)
        return false;
    bool selected = false;
    if (GstEvent *start = gst_pad_get_sticky_event(pad, GST_EVENT_STREAM_START, 0)) {
        GstStreamFlags flags = GST_STREAM_FLAG_NONE;
        gst_event_parse_stream_flags(start, &flags);
        selected = (flags & GST_STREAM_FLAG_SELECT) != 0;
        gst_event_unref(start);
    }
    gst_object_unref(pad);
    return selected;
}

// A source names its stream by the SHA-256 of its URI, and the parser after it
// starts its stream's name with that.
bool streamFromUri(GstElement *playbin, int index, const QString &uri) {
    GstPad *pad = nullptr;
    g_signal_emit_by_name(playbin, "get-text-pad", index, &pad);
    if (!pad)
        return false;
    bool found = false;
    if (GstEvent *start = gst_pad_get_sticky_event(pad, GST_EVENT_STREAM_START, 0)) {
        const gchar *id = nullptr;
        gst_event_parse_stream_start(start, &id);
        const QByteArray hash =
            QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Sha256).toHex();
        found = id && QByteArray(id).startsWith(hash);
        gst_event_unref(start);
    }
    gst_object_unref(pad);
    return found;
}

// How far the cues reaching one renderer are moved, read by its pad's probe.
struct CueShift {
    std::atomic<gint64> ns{0};
};

constexpr const char *kCueShiftKey = "qims-cue-shift";
// About 36 years.
constexpr GstClockTime kFarNs = GstClockTime{1} << 60;

// Moves one cue by the shift; a cue that would end before zero is dropped, one
// that would start before it starts at zero.
GstPadProbeReturn shiftCue(GstPad *, GstPadProbeInfo *info, gpointer data) {
    const gint64 shift = static_cast<CueShift *>(data)->ns.load(std::memory_order_relaxed);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const bool timed = GST_BUFFER_DURATION_IS_VALID(buffer);
    // Times beyond any media (a hostile file's) are left, so that the sums hold.
    if (shift == 0 || !GST_BUFFER_PTS_IS_VALID(buffer) || GST_BUFFER_PTS(buffer) > kFarNs ||
        (timed && GST_BUFFER_DURATION(buffer) > kFarNs))
        return GST_PAD_PROBE_OK;
    const gint64 start = static_cast<gint64>(GST_BUFFER_PTS(buffer)) + shift;
    const gint64 end = timed ? start + static_cast<gint64>(GST_BUFFER_DURATION(buffer)) : 0;
    if (timed && end <= 0)
        return GST_PAD_PROBE_DROP;
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(std::max<gint64>(start, 0));
    if (timed)
        GST_BUFFER_DURATION(buffer) = static_cast<GstClockTime>(end) - GST_BUFFER_PTS(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

// The renderers take the cues moved themselves, not an offset on their subtitle
// pad: assrender lets a cue go once the picture passes the cue's end reckoned on
// the picture's segment, which knows nothing of that offset, and draws nothing
// after that, so a later cue vanished at its own end; and textoverlay and dvdspu
// drew no cue moved to start before zero.
void shiftCues(GstPad *pad, gint64 offsetNs) {
    auto *shift = static_cast<CueShift *>(g_object_get_data(G_OBJECT(pad), kCueShiftKey));
    if (!shift && offsetNs == 0)
        return;
    if (!shift) {
        shift = new CueShift;
        g_object_set_data_full(G_OBJECT(pad), kCueShiftKey, shift,
                               [](gpointer data) { delete static_cast<CueShift *>(data); });
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &shiftCue, shift, nullptr);
    }
    shift->ns.store(offsetNs, std::memory_order_relaxed);
}

QByteArray factoryName(GstElement *element) {
    GstElementFactory *factory = gst_element_get_factory(element);
    return factory ? QByteArray(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)))
                   : QByteArray();
}

// The renderers that draw text cues into the picture.
bool drawsText(GstElement *element) {
    const QByteArray name = factoryName(element);
    return name == "textoverlay" || name == "assrender";
}

// Moves the subtitles a renderer takes. Subtitle files reach it through a parser
// of the overlay's own, which makes the stream's segment afresh, so a delay is
// applied here, after it.
void offsetRenderer(GstElement *element, gint64 offsetNs) {
    const char *padName = drawsText(element)                 ? "text_sink"
                          : factoryName(element) == "dvdspu" ? "subpicture"
                                                             : nullptr;
    GstPad *pad = padName ? gst_element_get_static_pad(element, padName) : nullptr;
    if (!pad)
        return;
    shiftCues(pad, offsetNs);
    gst_object_unref(pad);
}

// Moves the subtitles every renderer in `playbin` takes.
void offsetRenderers(GstElement *playbin, gint64 offsetNs) {
    GstIterator *elements = gst_bin_iterate_recurse(GST_BIN(playbin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        offsetRenderer(static_cast<GstElement *>(g_value_get_object(&item)), offsetNs);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
}

} // namespace

void GstMediaGraph::chooseSubtitleFile(const QString &path) {
    const QString file = m_requestedSubtitle.isEmpty()
                             ? companionSubtitleFile(path, userLanguages())
                             : std::exchange(m_requestedSubtitle, QString());
    m_subtitleUri = file.isEmpty() ? QString() : gsturi::fromPath(file);
    const QByteArray uri = m_subtitleUri.toUtf8();
    g_object_set(m_playbin, "suburi", m_subtitleUri.isEmpty() ? nullptr : uri.constData(), nullptr);
    m_renderedPath = path;
    m_subtitleDelay = 0;
    m_subtitleOffsetNs = 0;
    m_link->cuesFromFile = false;
    // The overlay is built only for a graph that shows subtitles while it is made.
    guint flags = 0;
    g_object_get(m_playbin, "flags", &flags, nullptr);
    g_object_set(m_playbin, "flags", flags | kPlayFlagText, nullptr);
}

bool GstMediaGraph::isExternalTrack(int index) const {
    return !m_subtitleUri.isEmpty() && streamFromUri(m_playbin, index, m_subtitleUri);
}

void GstMediaGraph::chooseFirstSubtitleTrack() {
    const int count = static_cast<int>(subtitleTracks().size());
    int chosen = -1;
    for (int index = 0; index < count && chosen < 0; ++index)
        if (isExternalTrack(index))
            chosen = index;
    for (int index = 0; index < count && chosen < 0; ++index)
        if (markedDefault(m_playbin, index))
            chosen = index;
    setSubtitleTrack(chosen);
    // Renderers kept from the file before keep its delay.
    offsetRenderers(m_playbin, 0);
}

QList<MediaGraph::Track> GstMediaGraph::audioTracks() const {
    return m_rendered ? tracksOf(m_playbin, "audio") : QList<Track>();
}

QList<MediaGraph::Track> GstMediaGraph::subtitleTracks() const {
    if (!m_rendered)
        return {};
    QList<Track> tracks = tracksOf(m_playbin, "text");
    for (int index = 0; index < tracks.size(); ++index)
        if (tracks[index].title.isEmpty() && isExternalTrack(index))
            tracks[index].title = QFileInfo(QUrl(m_subtitleUri).toLocalFile()).fileName();
    return tracks;
}

int GstMediaGraph::audioTrack() const {
    gint index = m_chosenAudioTrack;
    if (m_rendered && index < 0)
        g_object_get(m_playbin, "current-audio", &index, nullptr);
    return index;
}

int GstMediaGraph::subtitleTrack() const {
    if (!m_rendered)
        return -1;
    guint flags = 0;
    gint index = -1;
    g_object_get(m_playbin, "flags", &flags, "current-text", &index, nullptr);
    return (flags & kPlayFlagText) ? index : -1;
}

void GstMediaGraph::setAudioTrack(int index) {
    if (!m_rendered || index < 0 || index >= audioTracks().size())
        return;
    m_chosenAudioTrack = index;
    applyAudioTrack();
}

// playbin's stream selector passes no flush on from a track it no longer plays.
// Switched while the audio sink holds a prerolled buffer (paused, or prerolling
// after a seek), the old track's thread stays waiting in the sink, and the next
// flushing seek waits for that thread for ever. So the switch is made once the
// pipeline plays; paused, nothing is heard of either track anyway.
void GstMediaGraph::applyAudioTrack() {
    if (m_chosenAudioTrack < 0)
        return;
    GstState current = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(m_playbin, &current, nullptr, 0) != GST_STATE_CHANGE_SUCCESS ||
        current != GST_STATE_PLAYING)
        return;
    g_object_set(m_playbin, "current-audio", std::exchange(m_chosenAudioTrack, -1), nullptr);
}

// Off keeps the overlay and silences it, so turning subtitles on again needs no
// new graph.
void GstMediaGraph::setSubtitleTrack(int index) {
    if (!m_rendered || index >= subtitleTracks().size())
        return;
    m_link->cuesFromFile = index >= 0 && isExternalTrack(index);
    guint flags = 0;
    g_object_get(m_playbin, "flags", &flags, nullptr);
    if (index < 0) {
        g_object_set(m_playbin, "flags", flags & ~kPlayFlagText, nullptr);
        return;
    }
    g_object_set(m_playbin, "current-text", index, "flags", flags | kPlayFlagText, nullptr);
}

// The overlay keeps the cue it holds at its old time, so the streams are sent
// again from the present position. (playbin's text-offset does not move the
// cues its overlay draws.)
void GstMediaGraph::setSubtitleDelay(RefTime delay) {
    moveCues(delay);
    RefTime position = 0;
    if (m_rendered && currentPosition(position))
        setPositions(position);
}

void GstMediaGraph::moveCues(RefTime delay) {
    m_subtitleDelay = delay;
    m_subtitleOffsetNs = delay * kNsPerRefTime;
    if (m_playbin)
        offsetRenderers(m_playbin, m_subtitleOffsetNs);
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
    const RefTime delay = m_subtitleDelay;
    const QString media = m_renderedPath;
    const QString previous =
        m_subtitleUri.isEmpty() ? QString() : QUrl(m_subtitleUri).toLocalFile();
    const auto renderWith = [&](const QString &subtitles) {
        m_requestedSubtitle = subtitles;
        if (!renderFile(media))
            return false;
        setAudioTrack(audio);
        // One seek brings the picture back and sends the cues moved.
        moveCues(delay);
        if (position > 0 || delay != 0)
            setPositions(position);
        if (intent != Stopped)
            enterState(intent);
        return true;
    };
    if (!renderWith(path))
        return false;
    // A file GStreamer takes for something else renders but adds no subtitles.
    const int track = subtitleTrack();
    if (track >= 0 && isExternalTrack(track))
        return true;
    if (!previous.isEmpty())
        renderWith(previous);
    return false;
}

// A renderer made later (another kind of subtitles chosen) takes the delay too,
// and every text renderer mends the cues of the subtitle file.
void GstMediaGraph::subtitleElementAdded(GstElement *element) {
    offsetRenderer(element, m_subtitleOffsetNs);
    if (drawsText(element))
        gstfilecues::mendFileCues(element, m_link->cuesFromFile);
}
