/*
 * Lets subtitle pictures travel as metadata on video buffers and opens them for reading. Caps with
 * the overlay feature come first, then the allocation query that carries the feature is answered
 * with the metadata and the shown size. When that size changes, the renderers' pads are marked so
 * that they ask again. For each buffer, AttachedOverlays gathers the pictures and keeps them
 * mapped until it is destroyed.
 */
#include "gst/GstOverlays.h"

#include <gst/gst.h>
#include <gst/video/video.h>

namespace gstoverlay {

struct AttachedOverlays::Mapped {
    GstBuffer *buffer;
    GstMapInfo map;
};

GstCaps *withOverlayFeature(GstCaps *caps) {
    // Copied before the merge, which takes ownership of both caps and returns the one the caller
    // must release.
    GstCaps *overlaid = gst_caps_copy(caps);
    for (guint i = 0; i < gst_caps_get_size(overlaid); ++i)
        gst_caps_set_features(
            overlaid, i,
            gst_caps_features_new(GST_CAPS_FEATURE_MEMORY_SYSTEM_MEMORY,
                                  GST_CAPS_FEATURE_META_GST_VIDEO_OVERLAY_COMPOSITION, nullptr));
    // Plain caps first: pictures without subtitles negotiate as before.
    return gst_caps_merge(caps, overlaid);
}

void offerOverlays(GstQuery *query, QSize shown) {
    GstCaps *caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    GstCapsFeatures *features = caps ? gst_caps_get_features(caps, 0) : nullptr;
    // A query that already lists the metadata is left as it is, so a second call adds no
    // duplicate.
    if (!features ||
        !gst_caps_features_contains(features,
                                    GST_CAPS_FEATURE_META_GST_VIDEO_OVERLAY_COMPOSITION) ||
        gst_query_find_allocation_meta(query, GST_VIDEO_OVERLAY_COMPOSITION_META_API_TYPE, nullptr))
        return;
    GstStructure *params = nullptr;
    if (!shown.isEmpty())
        params = gst_structure_new("GstVideoOverlayCompositionMeta", "width", G_TYPE_UINT,
                                   static_cast<guint>(shown.width()), "height", G_TYPE_UINT,
                                   static_cast<guint>(shown.height()), nullptr);
    gst_query_add_allocation_meta(query, GST_VIDEO_OVERLAY_COMPOSITION_META_API_TYPE, params);
    // The query holds its own copy of the structure, so this one is still ours to free.
    if (params)
        gst_structure_free(params);
}

void askForRenderSize(GstElement *bin) {
    // The renderers that read the size from the allocation query.
    for (const char *factory : {"textoverlay", "assrender"}) {
        GstIterator *elements = gst_bin_iterate_all_by_element_factory_name(GST_BIN(bin), factory);
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
            auto *element = static_cast<GstElement *>(g_value_get_object(&item));
            if (GstPad *src = gst_element_get_static_pad(element, "src")) {
                // The mark makes the element negotiate again before its next buffer, which sends a
                // fresh allocation query for offerOverlays() to answer.
                gst_pad_mark_reconfigure(src);
                gst_object_unref(src);
            }
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(elements);
    }
}

AttachedOverlays::AttachedOverlays(GstBuffer *buffer) {
    GstVideoOverlayCompositionMeta *meta = gst_buffer_get_video_overlay_composition_meta(buffer);
    if (!meta || !meta->overlay)
        return;
    const guint count = gst_video_overlay_composition_n_rectangles(meta->overlay);
    for (guint i = 0; i < count; ++i) {
        GstVideoOverlayRectangle *rectangle =
            gst_video_overlay_composition_get_rectangle(meta->overlay, i);
        gint x = 0;
        gint y = 0;
        guint width = 0;
        guint height = 0;
        if (!gst_video_overlay_rectangle_get_render_rectangle(rectangle, &x, &y, &width, &height))
            continue;
        // Owned by the rectangle; premultiplied B G R A with its global alpha applied.
        GstBuffer *pixels = gst_video_overlay_rectangle_get_pixels_unscaled_argb(
            rectangle, GST_VIDEO_OVERLAY_FORMAT_FLAG_PREMULTIPLIED_ALPHA);
        // Offset and stride come from the video meta, as rows may be padded; a picture without it
        // is skipped.
        GstVideoMeta *layout = pixels ? gst_buffer_get_video_meta(pixels) : nullptr;
        if (!layout)
            continue;
        Mapped mapped{pixels, {}};
        if (!gst_buffer_map(pixels, &mapped.map, GST_MAP_READ))
            continue;
        gst_buffer_ref(pixels);
        m_mapped.push_back(mapped);
        // The size counts the picture's own pixels and the rectangle says where it goes: 320 by 40
        // pixels in a 640 by 80 rectangle are to be doubled.
        m_pictures.push_back(
            {mapped.map.data + layout->offset[0], layout->stride[0],
             QSize(static_cast<int>(layout->width), static_cast<int>(layout->height)),
             QRectF(x, y, width, height)});
    }
}

AttachedOverlays::~AttachedOverlays() {
    for (Mapped &mapped : m_mapped) {
        gst_buffer_unmap(mapped.buffer, &mapped.map);
        gst_buffer_unref(mapped.buffer);
    }
}

} // namespace gstoverlay
