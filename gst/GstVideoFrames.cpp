/*
 * Carries GStreamer's raw video over to FrameConverter, with one format table behind both ends:
 * the caps built for negotiation and the lookup that describes a mapped frame. A frame negotiated
 * with those caps is therefore one that can be described. Describing copies no pixels, so a
 * PlanarPicture is good only as long as the frame stays mapped. Converting a whole buffer runs the
 * full path: map, describe, convert with the attached overlays, copy the result out, unmap.
 */
#include "gst/GstVideoFrames.h"

#include <algorithm>
#include <iterator>

#include <gst/video/video.h>

#include "gst/GstOverlays.h"

namespace gstvideo {

namespace {

using Format = PlanarPicture::Format;
using Matrix = PlanarPicture::Matrix;

struct FormatName {
    GstVideoFormat gst;
    Format format;
};

// In order of preference when GStreamer has to convert something else.
constexpr FormatName kFormats[] = {
    {GST_VIDEO_FORMAT_I420, Format::I420},         {GST_VIDEO_FORMAT_YV12, Format::YV12},
    {GST_VIDEO_FORMAT_NV12, Format::NV12},         {GST_VIDEO_FORMAT_NV21, Format::NV21},
    {GST_VIDEO_FORMAT_Y42B, Format::I422},         {GST_VIDEO_FORMAT_Y444, Format::I444},
    {GST_VIDEO_FORMAT_BGRx, Format::BGRx},         {GST_VIDEO_FORMAT_BGRA, Format::BGRA},
    {GST_VIDEO_FORMAT_I420_10LE, Format::I420_10}, {GST_VIDEO_FORMAT_I422_10LE, Format::I422_10},
    {GST_VIDEO_FORMAT_Y444_10LE, Format::I444_10}, {GST_VIDEO_FORMAT_I420_12LE, Format::I420_12},
    {GST_VIDEO_FORMAT_P010_10LE, Format::P010},    {GST_VIDEO_FORMAT_P012_LE, Format::P012},
};

Matrix matrixOf(const GstVideoInfo &info) {
    switch (info.colorimetry.matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT709:
    case GST_VIDEO_COLOR_MATRIX_SMPTE240M: // nearly BT.709's coefficients
        return Matrix::BT709;
    case GST_VIDEO_COLOR_MATRIX_BT2020:
        return Matrix::BT2020;
    case GST_VIDEO_COLOR_MATRIX_BT601:
    case GST_VIDEO_COLOR_MATRIX_FCC:
        return Matrix::BT601;
    default:
        // Unstated: what GStreamer assumes for pictures of this height.
        return info.height > 576 ? Matrix::BT709 : Matrix::BT601;
    }
}

} // namespace

GstCaps *sinkCaps() {
    GValue formats = G_VALUE_INIT;
    g_value_init(&formats, GST_TYPE_LIST);
    for (const FormatName &name : kFormats) {
        GValue format = G_VALUE_INIT;
        g_value_init(&format, G_TYPE_STRING);
        g_value_set_static_string(&format, gst_video_format_to_string(name.gst));
        // The list takes over the string value, so it is not unset here; the caps copy the
        // finished list, which is why that one is unset below.
        gst_value_list_append_and_take_value(&formats, &format);
    }
    // No size, rate or pixel aspect is given: a field absent from caps restricts nothing.
    GstCaps *caps = gst_caps_new_empty_simple("video/x-raw");
    gst_caps_set_value(caps, "format", &formats);
    g_value_unset(&formats);
    return caps;
}

QSize displaySize(const GstCaps *caps) {
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps))
        return {};
    int width = info.width;
    // Anamorphic pictures only: 720x576 with a pixel aspect of 16:15 becomes 768x576. An unknown
    // aspect (a zero in it) leaves the width alone.
    if (info.par_n > 0 && info.par_d > 0 && info.par_n != info.par_d)
        width = static_cast<int>(gst_util_uint64_scale_int_round(static_cast<guint64>(info.width),
                                                                 info.par_n, info.par_d));
    return {width, info.height};
}

void readPlaneLayouts(GstQuery *query) {
    // Looked up first, so the query does not list the same metadata twice.
    if (!gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr))
        gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
}

bool describe(const GstVideoFrame &frame, PlanarPicture &picture) {
    const GstVideoInfo &info = frame.info;
    const auto known =
        std::find_if(std::begin(kFormats), std::end(kFormats), [&](const FormatName &name) {
            return name.gst == GST_VIDEO_INFO_FORMAT(&info);
        });
    if (known == std::end(kFormats))
        return false;
    picture.format = known->format;
    picture.size = QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    // All three entries are written whatever the format, so a reused picture keeps no stale plane:
    // NV12 fills two and BGRx one, the rest become null with stride 0.
    for (guint plane = 0; plane < 3; ++plane) {
        const bool present = plane < GST_VIDEO_FRAME_N_PLANES(&frame);
        picture.planes[plane] =
            present ? static_cast<const std::uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane))
                    : nullptr;
        picture.strides[plane] = present ? GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane) : 0;
    }
    picture.matrix = matrixOf(info);
    // A range the stream does not state counts as limited.
    picture.fullRange = info.colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    return true;
}

QImage convertWhole(const GstVideoInfo &info, GstBuffer *buffer,
                    const MediaGraph::ColorBalance &balance, QSize size) {
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return {};
    QImage image;
    PlanarPicture picture;
    if (describe(frame, picture)) {
        FrameConverter converter;
        converter.setBalance(balance);
        const gstoverlay::AttachedOverlays overlays(buffer);
        // A copy of its own: the converter's pool goes with it.
        image =
            converter.convert(picture, QRect(QPoint(0, 0), picture.size), size, overlays.pictures())
                .copy();
    }
    // The planes in the picture point into this mapping, so it is released only after the
    // converted image has been copied.
    gst_video_frame_unmap(&frame);
    return image;
}

} // namespace gstvideo
