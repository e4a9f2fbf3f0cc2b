#include "gst/watches/GstUnseenPictures.h"

#include <cstring>

#include <gst/gst.h>

namespace gstwatch {
namespace {

// What the decoder's input is, from its format and segment. Events and buffers
// reach a pad on its streaming thread in stream order, so the probe alone reads
// and writes it.
struct Input {
    bool h264 = false;
    // Bytes of each unit's length in "avc" streams; 0 for start codes.
    guint lengthSize = 0;
    GstSegment segment{};

    Input() { gst_segment_init(&segment, GST_FORMAT_UNDEFINED); }

    void takeCaps(const GstCaps *caps) {
        const GstStructure *s = gst_caps_get_structure(caps, 0);
        reset();
        if (!s || !gst_structure_has_name(s, "video/x-h264"))
            return;
        // One picture a buffer is what the decision is made on: fields may come
        // one a buffer, and a lone second field is left alone.
        const gchar *interlacing = gst_structure_get_string(s, "interlace-mode");
        if (interlacing && std::strcmp(interlacing, "progressive") != 0)
            return;
        const gchar *alignment = gst_structure_get_string(s, "alignment");
        if (!alignment || std::strcmp(alignment, "au") != 0)
            return;
        const gchar *format = gst_structure_get_string(s, "stream-format");
        if (format && std::strcmp(format, "byte-stream") == 0) {
            h264 = true;
            return;
        }
        // avcC: the length size is the low two bits of its fifth byte, plus one.
        const GValue *data = gst_structure_get_value(s, "codec_data");
        if (!data || !GST_VALUE_HOLDS_BUFFER(data))
            return;
        guint8 header[5];
        if (gst_buffer_extract(gst_value_get_buffer(data), 0, header, 5) != 5 || header[0] != 1)
            return;
        lengthSize = (header[4] & 3u) + 1;
        h264 = lengthSize != 3; // 3 is not a valid size
    }

    void reset() {
        h264 = false;
        lengthSize = 0;
    }
};

// What the slices of one picture say of it. A slice of a picture others refer
// to has a non-zero nal_ref_idc in its NAL header byte; only coded slices
// (types 1 and 5) tell, and units of other layers' pictures (14, 15, 20, 21),
// like anything unreadable, make the picture count as referenced.
enum class Verdict { Unknown, Referenced, Unreferenced };

Verdict judgeUnit(guint8 header, Verdict sofar) {
    const guint type = header & 0x1fu;
    if (type == 14 || type == 15 || type == 20 || type == 21)
        return Verdict::Referenced;
    if (type != 1 && type != 5)
        return sofar;
    if ((header & 0x60u) != 0)
        return Verdict::Referenced;
    return sofar == Verdict::Referenced ? sofar : Verdict::Unreferenced;
}

Verdict judgeLengthPrefixed(const guint8 *data, gsize size, guint lengthSize) {
    Verdict verdict = Verdict::Unknown;
    gsize at = 0;
    while (at + lengthSize < size) {
        gsize length = 0;
        for (guint i = 0; i < lengthSize; ++i)
            length = (length << 8) | data[at + i];
        at += lengthSize;
        if (length == 0 || length > size - at)
            return Verdict::Referenced;
        verdict = judgeUnit(data[at], verdict);
        if (verdict == Verdict::Referenced)
            return verdict;
        at += length;
    }
    return verdict;
}

Verdict judgeStartCodes(const guint8 *data, gsize size) {
    Verdict verdict = Verdict::Unknown;
    for (gsize at = 0; at + 3 < size; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1)
            continue;
        at += 3;
        verdict = judgeUnit(data[at], verdict);
        if (verdict == Verdict::Referenced)
            return verdict;
    }
    return verdict;
}

bool unreferenced(GstBuffer *buffer, const Input &input) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    const Verdict verdict = input.lengthSize
                                ? judgeLengthPrefixed(map.data, map.size, input.lengthSize)
                                : judgeStartCodes(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    return verdict == Verdict::Unreferenced;
}

// Before the segment's start and wholly so: the decoder would never show it.
bool endsBeforeStart(GstBuffer *buffer, const GstSegment &segment) {
    if (segment.format != GST_FORMAT_TIME || segment.rate <= 0 ||
        !GST_BUFFER_PTS_IS_VALID(buffer) || !GST_BUFFER_DURATION_IS_VALID(buffer) ||
        GST_BUFFER_DURATION(buffer) == 0)
        return false;
    return GST_BUFFER_PTS(buffer) + GST_BUFFER_DURATION(buffer) < segment.start;
}

GstPadProbeReturn probe(GstPad *, GstPadProbeInfo *info, gpointer data) {
    auto *input = static_cast<Input *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (input->h264 && endsBeforeStart(buffer, input->segment) && unreferenced(buffer, *input))
            return GST_PAD_PROBE_DROP;
        return GST_PAD_PROBE_OK;
    }
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        input->takeCaps(caps);
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        gst_event_copy_segment(event, &input->segment);
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

void skipUnseenPictures(GstElement *decoder, const Context &) {
    if (!isVideoDecoder(decoder))
        return;
    GstPad *pad = gst_element_get_static_pad(decoder, "sink");
    if (!pad)
        return;
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &probe, new Input, [](gpointer data) { delete static_cast<Input *>(data); });
    gst_object_unref(pad);
}

} // namespace gstwatch
