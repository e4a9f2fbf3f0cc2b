/*
 * Maps rectangles given in the decoded picture's pixels to pixels of the shown frame. One function
 * works out how large the whole picture would be at the current zoom, which is the size to draw
 * overlays for. The blender places each overlay by the ratio of frame to source, rescales it only
 * if it lands at another size than its own, and blends the part inside the frame. The scaling
 * buffer is kept between calls and overwritten by each overlay that needs it.
 */
#include "video/OverlayBlend.h"

#include <algorithm>
#include <cmath>
#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

QSize wholeShownSize(QSize display, QRect source, QSize size) {
    if (display.isEmpty() || size.isEmpty())
        return display;
    if (source.isEmpty())
        source = QRect(QPoint(0, 0), display);
    // If a 960 pixel wide part of a 1920 pixel wide picture fills 1280 pixels, the whole counts as
    // 2560 wide.
    QSizeF whole(double(display.width()) * size.width() / source.width(),
                 double(display.height()) * size.height() / source.height());
    constexpr double kLargest = 4096;
    // The larger side decides and both shrink by the same factor, which keeps the aspect ratio:
    // 8192 x 4608 becomes 4096 x 2304.
    const double over = std::max(whole.width(), whole.height()) / kLargest;
    if (over > 1)
        whole /= over;
    return QSize(std::max(1, static_cast<int>(std::lround(whole.width()))),
                 std::max(1, static_cast<int>(std::lround(whole.height()))));
}

void OverlayBlender::blend(QImage &frame, const QRect &source,
                           std::span<const OverlayPicture> overlays) {
    if (frame.isNull() || source.isEmpty())
        return;
    const double sx = double(frame.width()) / source.width();
    const double sy = double(frame.height()) / source.height();
    const QRect bounds = frame.rect();
    for (const OverlayPicture &overlay : overlays) {
        if (!overlay.pixels || overlay.size.isEmpty() || overlay.place.isEmpty())
            continue;
        // Where the whole overlay lands on the frame; only its part inside is blended.
        const int left = static_cast<int>(std::lround((overlay.place.left() - source.x()) * sx));
        const int top = static_cast<int>(std::lround((overlay.place.top() - source.y()) * sy));
        // The far edges are rounded, not the width and height, so overlays that touch in the
        // picture also touch on the frame.
        const int right = static_cast<int>(std::lround((overlay.place.right() - source.x()) * sx));
        const int bottom =
            static_cast<int>(std::lround((overlay.place.bottom() - source.y()) * sy));
        const QRect target(QPoint(left, top), QSize(right - left, bottom - top));
        const QRect visible = target & bounds;
        // Also skips an overlay so small that two opposite edges round to the same pixel.
        if (visible.isEmpty())
            continue;
        const std::uint8_t *pixels = overlay.pixels;
        int stride = overlay.stride;
        if (target.size() != overlay.size) {
            stride = target.width() * 4;
            m_scaled.resize(std::size_t(stride) * target.height());
            libyuv::ARGBScale(overlay.pixels, overlay.stride, overlay.size.width(),
                              overlay.size.height(), m_scaled.data(), stride, target.width(),
                              target.height(), libyuv::kFilterBilinear);
            pixels = m_scaled.data();
        }
        // Skips what is cut off at the top and left: with the target starting at x = -10, blending
        // begins at its eleventh pixel, 40 bytes into the row.
        pixels +=
            std::ptrdiff_t{visible.y() - target.y()} * stride + (visible.x() - target.x()) * 4;
        std::uint8_t *out =
            frame.bits() + std::ptrdiff_t{visible.y()} * frame.bytesPerLine() + visible.x() * 4;
        const int outStride = static_cast<int>(frame.bytesPerLine());
        // libyuv blends a premultiplied foreground over the background and leaves
        // the result opaque, as QImage::Format_RGB32 wants.
        libyuv::ARGBBlend(pixels, stride, out, outStride, out, outStride, visible.width(),
                          visible.height());
    }
}
