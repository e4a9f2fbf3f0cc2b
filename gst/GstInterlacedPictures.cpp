/*
 * Probes the data entering a deinterlacing chain and adjusts the chain to it. A caps event leads
 * to a choice of bit depth: the filter ahead of the deinterlacer is held to 8-bit formats or
 * opened to any. A buffer flagged interlaced under progressive caps leads to new caps that say
 * "mixed". Sent into a sink pad, those caps pass the same probe, so the depth choice is made again
 * before the picture goes on.
 */
#include "gst/GstInterlacedPictures.h"

#include <cstring>

#include <gst/video/video.h>

namespace gstinterlace {
namespace {

struct Watch {
    GstElement *depthFilter;
    GstElement *deinterlace;
    bool asksForEightBits = false;
};

// A missing field counts as progressive. The string belongs to the caps, so it is valid only while
// they are.
const gchar *interlaceMode(const GstCaps *caps) {
    const gchar *mode = gst_structure_get_string(gst_caps_get_structure(caps, 0), "interlace-mode");
    return mode ? mode : "progressive";
}

// Read afresh at each call, so a changed mode counts from the next caps event on.
bool deinterlacerWorks(const Watch &watch) {
    gint mode = -1;
    g_object_get(watch.deinterlace, "mode", &mode, nullptr);
    return mode != 2; // disabled
}

bool decidesByItself(const Watch &watch) {
    gint mode = -1;
    g_object_get(watch.deinterlace, "mode", &mode, nullptr);
    return mode == 0; // auto
}

// Called in the streaming thread as the format reaches the chain.
void followFormat(Watch &watch, const GstCaps *caps) {
    GstVideoInfo info;
    // The depth is read only if the caps parsed, as info is not usable otherwise. A 10-bit
    // interlaced format gives 10 > 8 and asks for eight bits.
    const bool deep =
        gst_video_info_from_caps(&info, caps) && GST_VIDEO_FORMAT_INFO_DEPTH(info.finfo, 0) > 8;
    const bool eight =
        deep && std::strcmp(interlaceMode(caps), "progressive") != 0 && deinterlacerWorks(watch);
    // Setting the filter only on a change spares a needless renegotiation.
    if (eight == watch.asksForEightBits)
        return;
    watch.asksForEightBits = eight;
    GstCaps *filter =
        eight ? gst_caps_from_string("video/x-raw, format=(string){ I420, Y42B, Y444, NV12 }")
              : gst_caps_new_any();
    // The converter renegotiates before it works on the next picture.
    g_object_set(watch.depthFilter, "caps", filter, nullptr);
    gst_caps_unref(filter);
}

void announceMixed(GstPad *pad, GstBuffer *picture, const Watch &watch) {
    if (!GST_BUFFER_FLAG_IS_SET(picture, GST_VIDEO_BUFFER_FLAG_INTERLACED) ||
        !decidesByItself(watch))
        return;
    GstCaps *current = gst_pad_get_current_caps(pad);
    if (!current)
        return;
    if (std::strcmp(interlaceMode(current), "progressive") == 0) {
        // The extra reference makes the caps shared, so this yields a copy and leaves the pad's
        // own caps untouched.
        GstCaps *caps = gst_caps_make_writable(gst_caps_ref(current));
        gst_caps_set_simple(caps, "interlace-mode", G_TYPE_STRING, "mixed", nullptr);
        // Sent ahead of the picture in the same streaming thread: the chain takes
        // the new format, then this picture under it.
        gst_pad_send_event(pad, gst_event_new_caps(caps));
        gst_caps_unref(caps);
    }
    gst_caps_unref(current);
}

GstPadProbeReturn onData(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
    Watch &watch = *static_cast<Watch *>(data);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        announceMixed(pad, GST_PAD_PROBE_INFO_BUFFER(info), watch);
    } else if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
               GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        // Borrowed from the event, hence no unref.
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        followFormat(watch, caps);
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

// The probe owns the Watch and deletes it when removed.
void watchInterlacing(GstPad *entry, GstElement *depthFilter, GstElement *deinterlace) {
    // The elements live as long as the chain the pad belongs to.
    gst_pad_add_probe(entry,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      onData, new Watch{depthFilter, deinterlace},
                      [](gpointer data) { delete static_cast<Watch *>(data); });
}

} // namespace gstinterlace
