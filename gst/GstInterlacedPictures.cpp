#include "gst/GstInterlacedPictures.h"

#include <cstring>

#include <gst/video/video.h>

namespace gstinterlace {
namespace {

bool announcedProgressive(GstPad *pad) {
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return false;
    const gchar *mode = gst_structure_get_string(gst_caps_get_structure(caps, 0), "interlace-mode");
    const bool progressive = !mode || std::strcmp(mode, "progressive") == 0;
    gst_caps_unref(caps);
    return progressive;
}

bool decidesByItself(GstPad *pad) {
    GstElement *deinterlace = gst_pad_get_parent_element(pad);
    if (!deinterlace)
        return false;
    gint mode = -1;
    g_object_get(deinterlace, "mode", &mode, nullptr);
    gst_object_unref(deinterlace);
    return mode == 0; // auto
}

GstPadProbeReturn onPicture(GstPad *pad, GstPadProbeInfo *info, gpointer) {
    GstBuffer *picture = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!GST_BUFFER_FLAG_IS_SET(picture, GST_VIDEO_BUFFER_FLAG_INTERLACED) ||
        !announcedProgressive(pad) || !decidesByItself(pad))
        return GST_PAD_PROBE_OK;
    GstCaps *caps = gst_caps_make_writable(gst_pad_get_current_caps(pad));
    gst_caps_set_simple(caps, "interlace-mode", G_TYPE_STRING, "mixed", nullptr);
    // Sent ahead of the picture in the same streaming thread: the deinterlacer
    // takes the new format, then this picture under it.
    gst_pad_send_event(pad, gst_event_new_caps(caps));
    gst_caps_unref(caps);
    return GST_PAD_PROBE_OK;
}

} // namespace

void announceMarkedPictures(GstElement *deinterlace) {
    GstPad *sink = gst_element_get_static_pad(deinterlace, "sink");
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, onPicture, nullptr, nullptr);
    gst_object_unref(sink);
}

} // namespace gstinterlace
