/*
 * Moves subtitle cues in time by rewriting buffer timestamps on a renderer's subtitle pad. Both
 * entry points, one for a single renderer and one for a whole bin, end in shiftPad(), which keeps
 * the offset on the pad and installs the probe that applies it. Later calls just replace the
 * offset, which the probe reads afresh for each buffer.
 */
#include "gst/watches/GstCueShift.h"

#include <algorithm>

#include <gst/gst.h>

namespace gstwatch {
namespace {

// How far the cues reaching one renderer are moved, read by its pad's probe.
struct CueShift {
    // Atomic because the probe reads it on a streaming thread while another may store; relaxed
    // order suffices, as no other data hangs on it.
    std::atomic<gint64> ns{0};
};

constexpr const char *kCueShiftKey = "qims-cue-shift";
// About 36 years.
constexpr GstClockTime kFarNs = GstClockTime{1} << 60;

GstPadProbeReturn shiftCue(GstPad *, GstPadProbeInfo *info, gpointer data) {
    const gint64 shift = static_cast<CueShift *>(data)->ns.load(std::memory_order_relaxed);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const bool timed = GST_BUFFER_DURATION_IS_VALID(buffer);
    // Times beyond any media (a hostile file's) are left, so that the sums hold.
    if (shift == 0 || !GST_BUFFER_PTS_IS_VALID(buffer) || GST_BUFFER_PTS(buffer) > kFarNs ||
        (timed && GST_BUFFER_DURATION(buffer) > kFarNs))
        return GST_PAD_PROBE_OK;
    // Signed, since a negative shift can carry the start below zero. A cue at 1 s lasting 3 s,
    // shifted by -2 s, runs from -1 s to 2 s and leaves as 0 s lasting 2 s; shifted by -4 s it
    // ends at 0 and is dropped.
    const gint64 start = static_cast<gint64>(GST_BUFFER_PTS(buffer)) + shift;
    const gint64 end = timed ? start + static_cast<gint64>(GST_BUFFER_DURATION(buffer)) : 0;
    if (timed && end <= 0)
        return GST_PAD_PROBE_DROP;
    // This may return a copy in place of the buffer passed in, so the probe info must be given the
    // result below.
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(std::max<gint64>(start, 0));
    if (timed)
        GST_BUFFER_DURATION(buffer) = static_cast<GstClockTime>(end) - GST_BUFFER_PTS(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

void shiftPad(GstPad *pad, gint64 offsetNs) {
    auto *shift = static_cast<CueShift *>(g_object_get_data(G_OBJECT(pad), kCueShiftKey));
    // A pad never shifted needs no probe; once there is one, a zero offset is stored and cues pass
    // unchanged.
    if (!shift && offsetNs == 0)
        return;
    if (!shift) {
        shift = new CueShift;
        // The pad owns the offset and frees it, so the probe gets no destroy function of its own.
        g_object_set_data_full(G_OBJECT(pad), kCueShiftKey, shift,
                               [](gpointer data) { delete static_cast<CueShift *>(data); });
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &shiftCue, shift, nullptr);
    }
    shift->ns.store(offsetNs, std::memory_order_relaxed);
}

void shiftRenderer(GstElement *element, gint64 offsetNs) {
    const char *padName = drawsText(element)                               ? "text_sink"
                          : g_strcmp0(factoryName(element), "dvdspu") == 0 ? "subpicture"
                                                                           : nullptr;
    GstPad *pad = padName ? gst_element_get_static_pad(element, padName) : nullptr;
    if (!pad)
        return;
    shiftPad(pad, offsetNs);
    gst_object_unref(pad);
}

} // namespace

void shiftCues(GstElement *renderer, const Context &context) {
    if (context.cueShiftNs)
        shiftRenderer(renderer, context.cueShiftNs->load());
}

void shiftRendererCues(GstElement *bin, gint64 offsetNs) {
    GstIterator *elements = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        shiftRenderer(static_cast<GstElement *>(g_value_get_object(&item)), offsetNs);
        // Drops the reference to the element before the next one is fetched.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
}

bool drawsText(GstElement *element) {
    const char *name = factoryName(element);
    return g_strcmp0(name, "textoverlay") == 0 || g_strcmp0(name, "assrender") == 0;
}

} // namespace gstwatch
