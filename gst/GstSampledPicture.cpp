/*
 * Keeps a decoded sample alive by reference and turns it into an image only when asked. Conversion
 * maps the buffer for reading, describes its planes, translates the requested part into decoded
 * pixels and hands both, with the buffer's attached overlays, to the shared converter under its
 * mutex.
 */
#include "gst/GstSampledPicture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QMutexLocker>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "gst/GstOverlays.h"
#include "gst/GstVideoFrames.h"

namespace gstvideo {

SampledPicture::SampledPicture(GstSample *sample, std::shared_ptr<SharedConverter> converter)
    : m_sample(gst_sample_ref(sample)), m_converter(std::move(converter)),
      m_displaySize(gstvideo::displaySize(gst_sample_get_caps(sample))) {}

SampledPicture::~SampledPicture() {
    gst_sample_unref(m_sample);
}

// The part of the picture is in display pixels; the decoded picture may have
// other than square pixels, which changes only the horizontal scale.
bool SampledPicture::convertInto(const QRect &source, QImage &out) const {
    GstVideoInfo info;
    GstCaps *caps = gst_sample_get_caps(m_sample);
    GstBuffer *buffer = gst_sample_get_buffer(m_sample);
    // The size check also protects the division by the display width below.
    if (!caps || !buffer || m_displaySize.isEmpty() || !gst_video_info_from_caps(&info, caps))
        return false;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return false;
    bool converted = false;
    PlanarPicture picture;
    if (describe(frame, picture)) {
        const QRect shown = source.isEmpty() ? QRect(QPoint(0, 0), m_displaySize) : source;
        const double scale = double(info.width) / m_displaySize.width();
        // Rounding both edges, not the width, makes adjoining parts meet exactly: 720 decoded
        // pixels shown 1024 wide turn x 100, width 200 into 70 to 211.
        const int left = static_cast<int>(std::lround(shown.x() * scale));
        const int right = static_cast<int>(std::lround((shown.x() + shown.width()) * scale));
        const QRect part(left, shown.y(), std::max(1, right - left), shown.height());
        const gstoverlay::AttachedOverlays overlays(buffer);
        QMutexLocker lock(&m_converter->mutex);
        converted = m_converter->converter.convertInto(picture, part, out, overlays.pictures());
    }
    // Reached also when describe() fails, so every successful map is undone.
    gst_video_frame_unmap(&frame);
    return converted;
}

} // namespace gstvideo
