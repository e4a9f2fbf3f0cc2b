/*
 * Rewrites time seeks on their way up into an MPEG program stream demuxer, and the segments that
 * answer them on their way down. The seek side notes number and target in a record shared by the
 * demuxer's source pads; the segment side acts only on a segment with that number. A lock guards
 * the record, as seeks and segments may come on different threads. The setup call must come before
 * the demuxer adds its pads, since pads are probed as they are added.
 */
#include "gst/watches/GstProgramStreamSeeks.h"

#include <algorithm>
#include <mutex>

namespace gstwatch {

namespace {

// Covers the mux delay (at most 0.7 s as DVDs and encoders write them) and one
// group of pictures (about half a second).
constexpr gint64 kLead = 1500 * GST_MSECOND;

// The seek a demuxer was last sent: the segment of the same number starts at
// `target` when the seek aimed exactly.
struct LastSeek {
    std::mutex mutex;
    guint32 seqnum = GST_SEQNUM_INVALID;
    gint64 target = 0;
    bool exact = false;
};

GstPadProbeReturn seekEarlier(GstPadProbeInfo *info, LastSeek &last) {
    GstEvent *seek = GST_PAD_PROBE_INFO_EVENT(info);
    gdouble rate = 1.0;
    GstFormat format = GST_FORMAT_UNDEFINED;
    GstSeekFlags flags = GST_SEEK_FLAG_NONE;
    GstSeekType startType = GST_SEEK_TYPE_NONE;
    GstSeekType stopType = GST_SEEK_TYPE_NONE;
    gint64 start = 0;
    gint64 stop = 0;
    gst_event_parse_seek(seek, &rate, &format, &flags, &startType, &start, &stopType, &stop);
    // Backward play would need the lead after the target; this player has none.
    if (format != GST_FORMAT_TIME || startType != GST_SEEK_TYPE_SET || rate <= 0 || start <= 0)
        return GST_PAD_PROBE_OK;
    const guint32 seqnum = gst_event_get_seqnum(seek);
    {
        // Noted before the seek goes on, so the segment that answers it finds the record.
        std::lock_guard lock(last.mutex);
        last.seqnum = seqnum;
        last.target = start;
        last.exact = !(flags & GST_SEEK_FLAG_KEY_UNIT);
    }
    // A target of 10 s is sent as 8.5 s, and one of 1 s as 0.
    GstEvent *earlier = gst_event_new_seek(rate, format, flags, startType,
                                           std::max<gint64>(start - kLead, 0), stopType, stop);
    // A new event has a number of its own; without the old one the segment would not match the
    // record.
    gst_event_set_seqnum(earlier, seqnum);
    gst_event_unref(seek);
    GST_PAD_PROBE_INFO_DATA(info) = earlier;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn startAtTarget(GstPadProbeInfo *info, LastSeek &last) {
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    const guint32 seqnum = gst_event_get_seqnum(event);
    gint64 target = 0;
    {
        std::lock_guard lock(last.mutex);
        // The record stays after a match, because each source pad sends its own segment for the
        // same seek.
        if (!last.exact || seqnum != last.seqnum)
            return GST_PAD_PROBE_OK;
        target = last.target;
    }
    const GstSegment *given = nullptr;
    gst_event_parse_segment(event, &given);
    // This also keeps the unsigned subtraction below from wrapping.
    if (given->format != GST_FORMAT_TIME || given->rate <= 0 ||
        given->start >= static_cast<guint64>(target))
        return GST_PAD_PROBE_OK;
    GstSegment segment;
    gst_segment_copy_into(given, &segment);
    const guint64 lead = static_cast<guint64>(target) - segment.start;
    // With a target of 10 s and a start of 8.5 s, both start and time move by 1.5 s. Base stays,
    // so the target gets the running time the earlier start had.
    segment.start += lead;
    segment.time += lead;
    segment.position = segment.start;
    // A stop before the target leaves an empty segment, not one that ends before it starts.
    if (segment.stop != GST_CLOCK_TIME_NONE && segment.stop < segment.start)
        segment.stop = segment.start;
    GstEvent *atTarget = gst_event_new_segment(&segment);
    gst_event_set_seqnum(atTarget, seqnum);
    // Released only now, as `given` points into it; the probe's info takes over the new event.
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = atTarget;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn mendEvent(GstPad *, GstPadProbeInfo *info, gpointer data) {
    auto &last = *static_cast<LastSeek *>(data);
    switch (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info))) {
    case GST_EVENT_SEEK:
        return seekEarlier(info, last);
    case GST_EVENT_SEGMENT:
        return startAtTarget(info, last);
    default:
        return GST_PAD_PROBE_OK;
    }
}

void padAdded(GstElement *demuxer, GstPad *pad, gpointer) {
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto *last = static_cast<LastSeek *>(g_object_get_data(G_OBJECT(demuxer), "qims-last-seek"));
    gst_pad_add_probe(
        pad,
        GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_UPSTREAM | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        &mendEvent, last, nullptr);
}

} // namespace

void mendProgramStreamSeeks(GstElement *element, const Context &) {
    if (g_strcmp0(factoryName(element), "mpegpsdemux") != 0)
        return;
    // Every source pad shares the demuxer's last seek, which lives as long as it.
    g_object_set_data_full(G_OBJECT(element), "qims-last-seek", new LastSeek,
                           [](gpointer last) { delete static_cast<LastSeek *>(last); });
    g_signal_connect(element, "pad-added", G_CALLBACK(&padAdded), nullptr);
}

} // namespace gstwatch
