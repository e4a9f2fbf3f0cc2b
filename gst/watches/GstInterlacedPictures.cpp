#include "gst/watches/GstInterlacedPictures.h"

#include <cstring>

#include <gst/video/video.h>

namespace gstwatch {
namespace {

// The deinterlacer's modes, as its "mode" property numbers them.
constexpr gint kAuto = 0;
constexpr gint kDisabled = 2;

// What the watch knows of the stream, taken from each format as it arrives (the
// deinterlacer's mode changes only while no format is set), so that a picture
// costs it a flag test.
struct FieldWatch {
    GstElement *depthFilter;
    GstElement *deinterlace;
    bool asksForEightBits = false;
    bool progressive = false;     // the format says progressive
    bool decidesByItself = false; // the deinterlacer is in its automatic mode
};

// Called in the streaming thread as the format reaches the chain.
void followFormat(FieldWatch &watch, const GstCaps *caps) {
    const gchar *interlacing =
        gst_structure_get_string(gst_caps_get_structure(caps, 0), "interlace-mode");
    watch.progressive = !interlacing || std::strcmp(interlacing, "progressive") == 0;
    gint mode = kAuto;
    g_object_get(watch.deinterlace, "mode", &mode, nullptr);
    watch.decidesByItself = mode == kAuto;

    GstVideoInfo info;
    const bool deep =
        gst_video_info_from_caps(&info, caps) && GST_VIDEO_FORMAT_INFO_DEPTH(info.finfo, 0) > 8;
    const bool eight = deep && !watch.progressive && mode != kDisabled;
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

void announceMixed(GstPad *pad, GstBuffer *picture, FieldWatch &watch) {
    if (!GST_BUFFER_FLAG_IS_SET(picture, GST_VIDEO_BUFFER_FLAG_INTERLACED) || !watch.progressive ||
        !watch.decidesByItself)
        return;
    GstCaps *current = gst_pad_get_current_caps(pad);
    if (!current)
        return;
    GstCaps *caps = gst_caps_make_writable(current);
    gst_caps_set_simple(caps, "interlace-mode", G_TYPE_STRING, "mixed", nullptr);
    // Sent ahead of the picture in the same streaming thread: the chain takes
    // the new format (which this watch follows too), then this picture under it.
    gst_pad_send_event(pad, gst_event_new_caps(caps));
    gst_caps_unref(caps);
    watch.progressive = false;
}

GstPadProbeReturn onData(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
    FieldWatch &watch = *static_cast<FieldWatch *>(data);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        announceMixed(pad, GST_PAD_PROBE_INFO_BUFFER(info), watch);
    } else if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
               GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        followFormat(watch, caps);
    }
    return GST_PAD_PROBE_OK;
}

// The element linked ahead of `element`'s sink pad, referenced; null for none.
GstElement *upstreamOf(GstElement *element) {
    GstPad *sink = gst_element_get_static_pad(element, "sink");
    GstPad *peer = sink ? gst_pad_get_peer(sink) : nullptr;
    GstElement *upstream = peer ? gst_pad_get_parent_element(peer) : nullptr;
    for (GstPad *pad : {sink, peer})
        if (pad)
            gst_object_unref(pad);
    return upstream;
}

} // namespace

void mendInterlacedPictures(GstElement *deinterlace, const Context &) {
    if (g_strcmp0(factoryName(deinterlace), "deinterlace") != 0)
        return;
    GstElement *depthFilter = upstreamOf(deinterlace);
    GstElement *converter = depthFilter && g_strcmp0(factoryName(depthFilter), "capsfilter") == 0
                                ? upstreamOf(depthFilter)
                                : nullptr;
    if (GstPad *entry = converter ? gst_element_get_static_pad(converter, "sink") : nullptr) {
        // The elements live as long as the chain the pad belongs to.
        gst_pad_add_probe(entry,
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                       GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          onData, new FieldWatch{depthFilter, deinterlace},
                          [](gpointer data) { delete static_cast<FieldWatch *>(data); });
        gst_object_unref(entry);
    }
    for (GstElement *element : {depthFilter, converter})
        if (element)
            gst_object_unref(element);
}

} // namespace gstwatch
