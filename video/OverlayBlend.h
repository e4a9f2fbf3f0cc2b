#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QImage>
#include <QRect>
#include <QRectF>

// A picture laid over a decoded one (a subtitle, say), drawn at whatever size its
// maker chose: premultiplied B, G, R, A bytes in memory (not owned).
struct OverlayPicture {
    const std::uint8_t *pixels = nullptr;
    int stride = 0;
    QSize size;
    QRectF place; // the part of the decoded picture it covers, in that picture's pixels
};

// The size a whole picture of `display` pixels is shown at when its part
// `source` (empty: all of it) fills `size` (empty: the picture's own size):
// what overlays are best drawn for. Kept within 4096 pixels each way, so a deep
// zoom does not make huge overlays.
QSize wholeShownSize(QSize display, QRect source, QSize size);

// Blends overlay pictures onto a frame made of part of a decoded picture,
// scaling each from its own size straight to the frame's: text rendered at the
// size it is shown at stays sharp. Only the pixels an overlay covers are touched.
// One thread at a time.
class OverlayBlender {
public:
    // `frame` (QImage::Format_RGB32, not shared) shows `source` of the decoded
    // picture, scaled to the frame's size.
    void blend(QImage &frame, const QRect &source, std::span<const OverlayPicture> overlays);

private:
    std::vector<std::uint8_t> m_scaled;
};
