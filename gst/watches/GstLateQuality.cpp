/*
 * Drops a sink's quality event when neither it nor the quality event before it was late. The setup
 * call puts one probe on the sink's pad, and the probe owns the single flag that carries lateness
 * from one event to the next.
 */
#include "gst/watches/GstLateQuality.h"

#include <atomic>

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

namespace gstwatch {
namespace {

// `data`: whether the last quality event that went upstream was late.
GstPadProbeReturn passLateOnly(GstPad *, GstPadProbeInfo *info, gpointer data) {
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_QOS)
        return GST_PAD_PROBE_OK;
    GstClockTimeDiff lateness = 0;
    gst_event_parse_qos(event, nullptr, nullptr, &lateness, nullptr);
    const bool late = lateness > 0;
    // The flag takes the new state even when the event is dropped. Latenesses of -5, 3, -2 and -4
    // ms give drop, pass, pass, drop; zero counts as on time.
    const bool lateBefore = static_cast<std::atomic<bool> *>(data)->exchange(late);
    return late || lateBefore ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

} // namespace

void passLateQualityOnly(GstElement *sink, const Context &) {
    // QoS is looked at once, here: a sink that has it off at this call gets no probe.
    if (!GST_IS_BASE_SINK(sink) || !gst_base_sink_is_qos_enabled(GST_BASE_SINK(sink)))
        return;
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    if (!sinkPad)
        return;
    gst_pad_add_probe(
        sinkPad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &passLateOnly, new std::atomic<bool>(false),
        [](gpointer lateBefore) { delete static_cast<std::atomic<bool> *>(lateBefore); });
    gst_object_unref(sinkPad);
}

} // namespace gstwatch
