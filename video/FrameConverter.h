#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

#include "media/MediaGraph.h"
#include "video/BilinearScale.h"
#include "video/OverlayBlend.h"

// A decoded picture as its planes lie in memory (not owned).
struct PlanarPicture {
    enum class Format {
        I420, // Y, U, V; chroma halved both ways
        YV12, // Y, V, U; chroma halved both ways
        NV12, // Y, interleaved UV; chroma halved both ways
        NV21, // Y, interleaved VU; chroma halved both ways
        I422, // Y, U, V; chroma halved across
        I444, // Y, U, V; full chroma
        BGRx, // one plane of 32-bit pixels, B G R x in memory
        BGRA, // the same with alpha, which is dropped (the picture is opaque)
        // 16-bit little-endian samples: planar ones hold the value in the low
        // bits, the interleaved P01x ones in the high bits.
        I420_10, // Y, U, V of 10 bits; chroma halved both ways
        I422_10, // Y, U, V of 10 bits; chroma halved across
        I444_10, // Y, U, V of 10 bits; full chroma
        I420_12, // Y, U, V of 12 bits; chroma halved both ways
        P010,    // Y, interleaved UV of 10 bits; chroma halved both ways
        P012,    // Y, interleaved UV of 12 bits; chroma halved both ways
    };
    enum class Matrix { BT601, BT709, BT2020 };

    Format format = Format::I420;
    QSize size; // in pixels of the first plane
    std::array<const std::uint8_t *, 3> planes{};
    std::array<int, 3> strides{};
    Matrix matrix = Matrix::BT601;
    // Y, Cb and Cr use the whole 0..255 range (JPEG) instead of 16..235/240.
    bool fullRange = false;
};

// Scales a part of a decoded picture to exactly the size it is shown at and
// converts it to 32-bit RGB (QImage::Format_RGB32) in one pass over the
// picture, with the picture's own colour matrix and range. The images come from
// a small pool and are reused once nobody holds them any more, so playing
// allocates only when the size changes. One thread at a time.
class FrameConverter {
public:
    // The part `source` of `picture` (in picture pixels, cut to the picture)
    // scaled to `size`, with `overlays` blended on after scaling. Null for an
    // empty picture, part or size.
    QImage convert(const PlanarPicture &picture, QRect source, QSize size,
                   std::span<const OverlayPicture> overlays = {});
    // The same written into `out` (Format_RGB32 or Format_ARGB32_Premultiplied,
    // every pixel opaque), whose size is the size shown: an image of its own or
    // one over another's pixels, such as a window's. False, with `out` untouched,
    // for an empty picture, part or size.
    bool convertInto(const PlanarPicture &picture, QRect source, QImage &out,
                     std::span<const OverlayPicture> overlays = {});
    // The colour controls every conversion applies from now on, folded into the
    // step from Y'CbCr to RGB; the neutral balance converts as before. Applied
    // at the source's size this gives a picture as the window shows it.
    void setBalance(const MediaGraph::ColorBalance &balance) { m_balance = balance; }
    const MediaGraph::ColorBalance &balance() const { return m_balance; }

private:
    QImage &takeImage(QSize size);

    MediaGraph::ColorBalance m_balance;
    std::vector<QImage> m_pool;
    std::size_t m_nextEvicted = 0;
    std::vector<std::uint8_t> m_scaled;            // a band of the planes scaled to the output size
    std::array<bilinear::RowTable, 2> m_rowTables; // luma and chroma, for the band scaler
    std::vector<std::uint8_t> m_rowBuffer;         // two source rows blended
    // Rows of deeper planes made 8-bit: two of each plane, or a band's of one.
    std::array<std::vector<std::uint8_t>, 3> m_deepRows;
    OverlayBlender m_overlays;
};
