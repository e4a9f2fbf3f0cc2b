#include "gst/GstTracks.h"

#include <utility>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QUrl>
#include <gst/gst.h>

#include "gst/GstFileUri.h"
#include "gst/watches/GstCueShift.h"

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

} // namespace

void GstTracks::beginRender(const QString &path) {
    m_subtitleUri.clear();
    m_renderedPath = path;
    m_subtitleDelay = 0;
    m_cueShiftNs = 0;
    m_cuesFromFile = false;
    // The overlay is built only for a graph that shows subtitles while it is made.
    guint flags = 0;
    g_object_get(m_playbin, "flags", &flags, nullptr);
    g_object_set(m_playbin, "flags", flags | kPlayFlagText, nullptr);
}

QString GstTracks::takeRequestedSubtitle() {
    return std::exchange(m_requestedSubtitle, QString());
}

void GstTracks::takeSubtitleFile(const QString &file) {
    m_subtitleUri = file.isEmpty() ? QString() : gsturi::fromPath(file);
}

bool GstTracks::isExternalTrack(int index) const {
    return !m_subtitleUri.isEmpty() && streamFromUri(m_playbin, index, m_subtitleUri);
}

bool GstTracks::showsSubtitleFile() const {
    const int track = subtitleTrack();
    return track >= 0 && isExternalTrack(track);
}

void GstTracks::chooseFirstSubtitleTrack() {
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
    gstwatch::shiftRendererCues(m_playbin, 0);
}

QList<MediaGraph::Track> GstTracks::audioTracks() const {
    return tracksOf(m_playbin, "audio");
}

QList<MediaGraph::Track> GstTracks::subtitleTracks() const {
    QList<Track> tracks = tracksOf(m_playbin, "text");
    for (int index = 0; index < tracks.size(); ++index)
        if (tracks[index].title.isEmpty() && isExternalTrack(index))
            tracks[index].title = QFileInfo(QUrl(m_subtitleUri).toLocalFile()).fileName();
    return tracks;
}

int GstTracks::audioTrack() const {
    gint index = m_chosenAudioTrack;
    if (index < 0)
        g_object_get(m_playbin, "current-audio", &index, nullptr);
    return index;
}

int GstTracks::subtitleTrack() const {
    guint flags = 0;
    gint index = -1;
    g_object_get(m_playbin, "flags", &flags, "current-text", &index, nullptr);
    return (flags & kPlayFlagText) ? index : -1;
}

void GstTracks::setAudioTrack(int index) {
    if (index < 0 || index >= audioTracks().size())
        return;
    m_chosenAudioTrack = index;
    applyAudioTrack();
}

// playbin's stream selector passes no flush on from a track it no longer plays.
// Switched while the audio sink holds a prerolled buffer (paused, or prerolling
// after a seek), the old track's thread stays waiting in the sink, and the next
// flushing seek waits for that thread for ever. So the switch is made once the
// pipeline plays; paused, nothing is heard of either track anyway.
void GstTracks::applyAudioTrack() {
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
void GstTracks::setSubtitleTrack(int index) {
    if (index >= subtitleTracks().size())
        return;
    m_cuesFromFile = index >= 0 && isExternalTrack(index);
    guint flags = 0;
    g_object_get(m_playbin, "flags", &flags, nullptr);
    if (index < 0) {
        g_object_set(m_playbin, "flags", flags & ~kPlayFlagText, nullptr);
        return;
    }
    g_object_set(m_playbin, "current-text", index, "flags", flags | kPlayFlagText, nullptr);
}

void GstTracks::moveCues(RefTime delay) {
    m_subtitleDelay = delay;
    m_cueShiftNs = delay * kNsPerRefTime;
    if (m_playbin)
        gstwatch::shiftRendererCues(m_playbin, m_cueShiftNs);
}

QString GstTracks::subtitleFile() const {
    return m_subtitleUri.isEmpty() ? QString() : QUrl(m_subtitleUri).toLocalFile();
}
