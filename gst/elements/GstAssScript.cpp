#include "gst/elements/GstAssScript.h"

#include <algorithm>
#include <utility>

#include <gst/gst.h>

namespace gstass {

namespace {

// What the type finder names such files, for the element alone.
constexpr const char *kScriptCaps = "application/x-ass-script";
// A larger file is not a subtitle script.
constexpr gsize kLargestScript = 64 << 20;

// "H:MM:SS.cc" in milliseconds; -1 when it is not a time.
qint64 millisecondsOf(const QByteArray &text) {
    const QList<QByteArray> parts = text.trimmed().split(':');
    if (parts.size() != 3)
        return -1;
    bool ok[3] = {};
    const qint64 hours = parts[0].toLongLong(&ok[0]);
    const qint64 minutes = parts[1].toLongLong(&ok[1]);
    const double seconds = parts[2].toDouble(&ok[2]);
    // Bounded, so that a hostile file cannot overflow the sum.
    if (!ok[0] || !ok[1] || !ok[2] || hours < 0 || hours > 99'999 || minutes < 0 || minutes > 59 ||
        !(seconds >= 0 && seconds < 60))
        return -1;
    return (hours * 60 + minutes) * 60'000 + static_cast<qint64>(seconds * 1000 + 0.5);
}

} // namespace

Script parseScript(const QByteArray &text) {
    Script script;
    QByteArray body = text;
    if (body.startsWith("\xef\xbb\xbf"))
        body.remove(0, 3);
    const QList<QByteArray> lines = body.split('\n');
    bool inEvents = false;
    bool formatSeen = false;
    int readOrder = 0;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            inEvents = trimmed.compare("[Events]", Qt::CaseInsensitive) == 0;
            if (!formatSeen)
                script.header += line + '\n';
            continue;
        }
        if (!formatSeen) {
            script.header += line + '\n';
            formatSeen = inEvents && trimmed.startsWith("Format:");
            continue;
        }
        if (!inEvents || !trimmed.startsWith("Dialogue:"))
            continue;
        // Layer (or Marked), Start, End, then the fields Matroska keeps; the
        // text itself may hold commas.
        QList<QByteArray> fields;
        QByteArray rest = trimmed.mid(9).trimmed();
        for (int field = 0; field < 9; ++field) {
            const qsizetype comma = rest.indexOf(',');
            if (comma < 0)
                break;
            fields.append(rest.left(comma));
            rest = rest.mid(comma + 1);
        }
        if (fields.size() != 9)
            continue;
        const qint64 start = millisecondsOf(fields[1]);
        const qint64 end = millisecondsOf(fields[2]);
        if (start < 0 || end <= start)
            continue;
        QByteArray chunk = QByteArray::number(readOrder++) + ',' + fields[0];
        for (int field = 3; field < 9; ++field)
            chunk += ',' + fields[field];
        chunk += ',' + rest;
        script.events.append({start, end, chunk});
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const Event &a, const Event &b) { return a.startMs < b.startMs; });
    return script;
}

namespace {

// The element: collects the file, and once it has all of it sends the script's
// stream from the segment last sought to. Its end is known from its length:
// playbin holds a subtitle stream's end back until every stream has ended.
struct Parser {
    GstElement element;
    GstPad *sink;
    GstPad *src;
    QByteArray *data;
    gint64 length; // of the whole file; 0 unknown, -1 not asked yet
    bool sent;     // the script has been sent since the last flush
    GstSegment segment;
};

GstElementClass *parentClass = nullptr;

Parser *parserOf(GstObject *object) {
    return reinterpret_cast<Parser *>(object);
}

GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-ass-script"));
GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                                           GST_STATIC_CAPS("application/x-ass"));

void sendScript(Parser *parser) {
    if (std::exchange(parser->sent, true))
        return;
    const Script script = parseScript(*parser->data);
    parser->data->clear();
    GST_OBJECT_LOCK(parser);
    const GstSegment segment = parser->segment;
    GST_OBJECT_UNLOCK(parser);
    GstBuffer *header =
        gst_buffer_new_memdup(script.header.constData(), static_cast<gsize>(script.header.size()));
    GstCaps *caps =
        gst_caps_new_simple("application/x-ass", "codec_data", GST_TYPE_BUFFER, header, nullptr);
    gst_buffer_unref(header);
    gst_pad_push_event(parser->src, gst_event_new_caps(caps));
    gst_caps_unref(caps);
    gst_pad_push_event(parser->src, gst_event_new_segment(&segment));
    for (const Event &event : script.events) {
        const GstClockTime start = static_cast<GstClockTime>(event.startMs) * GST_MSECOND;
        const GstClockTime end = static_cast<GstClockTime>(event.endMs) * GST_MSECOND;
        // Cues over before the segment's start are not sent at all.
        if (end <= segment.start)
            continue;
        GstBuffer *buffer =
            gst_buffer_new_memdup(event.chunk.constData(), static_cast<gsize>(event.chunk.size()));
        GST_BUFFER_PTS(buffer) = start;
        GST_BUFFER_DURATION(buffer) = end - start;
        if (gst_pad_push(parser->src, buffer) != GST_FLOW_OK)
            break; // flushing, or nobody shows the cues
    }
}

GstFlowReturn chain(GstPad *, GstObject *object, GstBuffer *buffer) {
    Parser *parser = parserOf(object);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        if (static_cast<gsize>(parser->data->size()) + map.size <= kLargestScript)
            parser->data->append(reinterpret_cast<const char *>(map.data),
                                 static_cast<qsizetype>(map.size));
        gst_buffer_unmap(buffer, &map);
    }
    gst_buffer_unref(buffer);
    if (static_cast<gsize>(parser->data->size()) >= kLargestScript) {
        GST_ELEMENT_ERROR(&parser->element, STREAM, DECODE, ("subtitle script too large"),
                          (nullptr));
        return GST_FLOW_ERROR;
    }
    if (parser->length < 0 &&
        !gst_pad_peer_query_duration(parser->sink, GST_FORMAT_BYTES, &parser->length))
        parser->length = 0;
    if (parser->length > 0 && parser->data->size() >= parser->length)
        sendScript(parser);
    return GST_FLOW_OK;
}

gboolean sinkEvent(GstPad *pad, GstObject *object, GstEvent *event) {
    Parser *parser = parserOf(object);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS:
    case GST_EVENT_SEGMENT:
        // The file's own, in bytes: the stream sent on has caps and a segment of its own.
        gst_event_unref(event);
        return TRUE;
    case GST_EVENT_FLUSH_STOP:
        parser->data->clear();
        parser->length = -1;
        parser->sent = false;
        break;
    case GST_EVENT_EOS:
        sendScript(parser);
        break;
    default:
        break;
    }
    return gst_pad_event_default(pad, object, event);
}

// A seek in time becomes a seek to the file's start: it is read again and the
// cues are sent from the new segment.
gboolean srcEvent(GstPad *pad, GstObject *object, GstEvent *event) {
    Parser *parser = parserOf(object);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEEK)
        return gst_pad_event_default(pad, object, event);
    gdouble rate = 1;
    GstFormat format = GST_FORMAT_UNDEFINED;
    GstSeekFlags flags = GST_SEEK_FLAG_NONE;
    GstSeekType startType = GST_SEEK_TYPE_NONE;
    GstSeekType stopType = GST_SEEK_TYPE_NONE;
    gint64 start = 0;
    gint64 stop = 0;
    gst_event_parse_seek(event, &rate, &format, &flags, &startType, &start, &stopType, &stop);
    if (format != GST_FORMAT_TIME) {
        gst_event_unref(event);
        return FALSE;
    }
    GstEvent *rewind = gst_event_new_seek(1.0, GST_FORMAT_BYTES,
                                          static_cast<GstSeekFlags>(flags & GST_SEEK_FLAG_FLUSH),
                                          GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE, -1);
    gst_event_set_seqnum(rewind, gst_event_get_seqnum(event));
    // The new segment is in place before the rewind: the thread that reads the
    // file again starts inside it and sends the segment it finds.
    GST_OBJECT_LOCK(parser);
    const GstSegment before = parser->segment;
    gst_segment_do_seek(&parser->segment, rate, format, flags, startType,
                        static_cast<guint64>(start), stopType, static_cast<guint64>(stop), nullptr);
    GST_OBJECT_UNLOCK(parser);
    const gboolean sent = gst_pad_push_event(parser->sink, rewind);
    if (!sent) {
        GST_OBJECT_LOCK(parser);
        parser->segment = before;
        GST_OBJECT_UNLOCK(parser);
    }
    gst_event_unref(event);
    return sent;
}

void finalize(GObject *object) {
    delete parserOf(GST_OBJECT(object))->data;
    G_OBJECT_CLASS(parentClass)->finalize(object);
}

void initInstance(GTypeInstance *instance, gpointer) {
    Parser *parser = reinterpret_cast<Parser *>(instance);
    parser->data = new QByteArray;
    parser->length = -1;
    parser->sent = false;
    gst_segment_init(&parser->segment, GST_FORMAT_TIME);
    parser->sink = gst_pad_new_from_static_template(&sinkTemplate, "sink");
    gst_pad_set_chain_function(parser->sink, &chain);
    gst_pad_set_event_function(parser->sink, &sinkEvent);
    gst_element_add_pad(&parser->element, parser->sink);
    parser->src = gst_pad_new_from_static_template(&srcTemplate, "src");
    gst_pad_set_event_function(parser->src, &srcEvent);
    gst_pad_use_fixed_caps(parser->src);
    gst_element_add_pad(&parser->element, parser->src);
}

void initClass(gpointer klass, gpointer) {
    parentClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = &finalize;
    GstElementClass *element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element, "SSA/ASS script parser", "Codec/Parser/Subtitle",
                                          "Turns an SSA/ASS file into timed events", "qimsplayer");
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_add_static_pad_template(element, &srcTemplate);
}

// "[Script Info]" first, after a byte order mark and blank lines.
void findScript(GstTypeFind *find, gpointer) {
    guint size = 64;
    const guint8 *data = gst_type_find_peek(find, 0, size);
    while (!data && size > 16) {
        size /= 2;
        data = gst_type_find_peek(find, 0, size);
    }
    if (!data)
        return;
    QByteArray head(reinterpret_cast<const char *>(data), size);
    if (head.startsWith("\xef\xbb\xbf"))
        head.remove(0, 3);
    if (!head.trimmed().startsWith("[Script Info]"))
        return;
    GstCaps *caps = gst_caps_new_empty_simple(kScriptCaps);
    gst_type_find_suggest(find, GST_TYPE_FIND_MAXIMUM, caps);
    gst_caps_unref(caps);
}

} // namespace

bool registerScriptParser() {
    const GType type = g_type_register_static_simple(GST_TYPE_ELEMENT, "QimsAssScriptParser",
                                                     sizeof(GstElementClass), &initClass,
                                                     sizeof(Parser), &initInstance, GTypeFlags{});
    // Ahead of GStreamer's own finder, which names such files for elements
    // that cannot take them whole.
    return gst_element_register(nullptr, "qimsassscriptparse", GST_RANK_PRIMARY, type) &&
           gst_type_find_register(nullptr, "qims-ass-script", GST_RANK_PRIMARY + 1, &findScript,
                                  "ass,ssa", nullptr, nullptr, nullptr);
}

} // namespace gstass
