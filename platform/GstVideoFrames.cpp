/*
 * Describes the pictures wanted from GStreamer and turns its samples into images without copying
 * pixels. The size functions build on each other: displaySize() corrects for the pixel shape,
 * fitFrame() shrinks that to a target, and frameCaps() can ask for the result. wrapFrame() reads
 * plane 0 as 32-bit RGB, so its samples must carry such caps.
 */
#include "platform/GstVideoFrames.h"

#include <gst/video/video.h>

namespace gstvideo {

namespace {

// 32-bit RGB in the byte order QImage::Format_RGB32 has in memory.
constexpr const char *kFrameFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "BGRx" : "xRGB";

// Runs when the last copy of a wrapFrame() image goes. The unmap drops the buffer reference taken
// by the map and needs the struct, so it comes before the delete.
void releaseFrame(void *frame) {
    auto *mapped = static_cast<GstVideoFrame *>(frame);
    gst_video_frame_unmap(mapped);
    delete mapped;
}

} // namespace

GstCaps *frameCaps(QSize size) {
    GstCaps *caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, kFrameFormat,
                                        "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    if (!size.isEmpty())
        gst_caps_set_simple(caps, "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                            size.height(), nullptr);
    return caps;
}

QSize displaySize(const GstCaps *caps) {
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps))
        return {};
    int width = info.width;
    // A 720x576 picture with 16:15 pixels gives 720 * 16 / 15 = 768, so it is seen at 768x576.
    if (info.par_n > 0 && info.par_d > 0 && info.par_n != info.par_d)
        width = static_cast<int>(gst_util_uint64_scale_int_round(static_cast<guint64>(info.width),
                                                                 info.par_n, info.par_d));
    return {width, info.height};
}

QSize fitFrame(QSize native, QSize target) {
    if (target.isEmpty() ||
        (target.width() >= native.width() && target.height() >= native.height()))
        return native;
    // 1920x1080 into 800x800 gives 800x450. A very flat picture can round down to height 0 (1000x1
    // into 100x100), so each side is kept at 1 or more.
    return native.scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage wrapFrame(GstSample *sample) {
    GstVideoInfo info;
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return {};
    auto *frame = new GstVideoFrame;
    if (!gst_video_frame_map(frame, &info, buffer, GST_MAP_READ)) {
        // Nothing was mapped, so only the struct is freed, without releaseFrame().
        delete frame;
        return {};
    }
    return QImage(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0)),
                  GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame),
                  GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0), QImage::Format_RGB32, releaseFrame,
                  frame);
}

} // namespace gstvideo
