#include "video/FrameConverter.h"

#include <cmath>
#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/row.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>
#include <optional>
#include <utility>

#include "video/BalancedColours.h"
#include "video/BilinearScale.h"
#include "video/ThreeToTwoShrink.h"

namespace {

using Format = PlanarPicture::Format;

// One image on screen, one being painted, one being filled and one spare.
constexpr std::size_t kPoolSize = 4;
// Packed RGB pictures are scaled by libyuv, bilinear: averaging boxes
// (kFilterBox) when shrinking to less than half looks a little smoother but
// costs two and a half times as much.
constexpr libyuv::FilterMode kFilter = libyuv::kFilterBilinear;

// libyuv's limited-range tables cap the weight of Cb in blue at 2.0 (128/64),
// which an old form of its SIMD code needed; under BT.709 that leaves saturated
// blues and yellows up to 13 levels off. Its x86 code takes the true weight
// (it builds so with LIBYUV_UNLIMITED_DATA), so these copies carry it.
#ifdef KUVTOB
libyuv::YuvConstants withBlueWeight(const libyuv::YuvConstants &table, double weight) {
    libyuv::YuvConstants fixed = table;
    const auto ub = static_cast<std::uint8_t>(std::lround(weight * 64));
    for (std::size_t i = 0; i < sizeof fixed.kUVToB; i += 2)
        fixed.kUVToB[i] = ub;
    return fixed;
}

// 255/224 (limited chroma to full) times 2 (1 - Kb).
const libyuv::YuvConstants kLimited601 =
    withBlueWeight(libyuv::kYuvI601Constants, 255.0 / 224 * 2 * (1 - 0.114));
const libyuv::YuvConstants kLimited709 =
    withBlueWeight(libyuv::kYuvH709Constants, 255.0 / 224 * 2 * (1 - 0.0722));
const libyuv::YuvConstants kLimited2020 =
    withBlueWeight(libyuv::kYuv2020Constants, 255.0 / 224 * 2 * (1 - 0.0593));
#else
const libyuv::YuvConstants &kLimited601 = libyuv::kYuvI601Constants;
const libyuv::YuvConstants &kLimited709 = libyuv::kYuvH709Constants;
const libyuv::YuvConstants &kLimited2020 = libyuv::kYuv2020Constants;
#endif

const libyuv::YuvConstants *colourConstants(const PlanarPicture &picture) {
    switch (picture.matrix) {
    case PlanarPicture::Matrix::BT709:
        return picture.fullRange ? &libyuv::kYuvF709Constants : &kLimited709;
    case PlanarPicture::Matrix::BT2020:
        return picture.fullRange ? &libyuv::kYuvV2020Constants : &kLimited2020;
    case PlanarPicture::Matrix::BT601:
        break;
    }
    return picture.fullRange ? &libyuv::kYuvJPEGConstants : &kLimited601;
}

// How a picture's Y'CbCr becomes RGB: libyuv's tables for its matrix and
// range, or, with the colour controls moved, the matrix that folds them in.
struct Colours {
    const libyuv::YuvConstants *constants = nullptr;
    std::optional<BalancedColours> balanced;
};

Colours coloursOf(const PlanarPicture &picture, const MediaGraph::ColorBalance &balance) {
    Colours colours{colourConstants(picture), std::nullopt};
    if (balance == MediaGraph::ColorBalance{})
        return colours;
    if (picture.format == Format::BGRx || picture.format == Format::BGRA) {
        colours.balanced = BalancedColours::forRgb(balance);
        return colours;
    }
    // The weights of red and blue in luma.
    const auto [kr, kb] = picture.matrix == PlanarPicture::Matrix::BT709 ? std::pair(0.2126, 0.0722)
                          : picture.matrix == PlanarPicture::Matrix::BT2020
                              ? std::pair(0.2627, 0.0593)
                              : std::pair(0.299, 0.114);
    colours.balanced = BalancedColours::forYuv(balance, kr, kb, picture.fullRange);
    return colours;
}

// Chroma subsampling as shifts of the luma coordinates.
struct Subsampling {
    int x = 0;
    int y = 0;
};

Subsampling subsamplingOf(Format format) {
    switch (format) {
    case Format::I420:
    case Format::YV12:
    case Format::NV12:
    case Format::NV21:
    case Format::I420_10:
    case Format::I420_12:
    case Format::P010:
    case Format::P012:
        return {1, 1};
    case Format::I422:
    case Format::I422_10:
        return {1, 0};
    case Format::I444:
    case Format::I444_10:
    case Format::BGRx:
    case Format::BGRA:
        break;
    }
    return {};
}

// Samples of a plane subsampled by `shift` across `pixels`: the last covers
// what is left.
int samplesOf(int pixels, int shift) {
    return (pixels + (1 << shift) - 1) >> shift;
}

bool isPacked(Format format) {
    return format == Format::BGRx || format == Format::BGRA;
}

bool isSemiPlanar(Format format) {
    return format == Format::NV12 || format == Format::NV21 || format == Format::P010 ||
           format == Format::P012;
}

// 10 or 12 bits in 16-bit samples.
bool isDeep(Format format) {
    switch (format) {
    case Format::I420_10:
    case Format::I422_10:
    case Format::I444_10:
    case Format::I420_12:
    case Format::P010:
    case Format::P012:
        return true;
    default:
        return false;
    }
}

// Planes of one picture in the layout the converters take: YV12 becomes I420
// with its chroma planes swapped.
struct Planes {
    std::array<const std::uint8_t *, 3> data{};
    std::array<int, 3> strides{};
};

// The planes of `picture` starting at the top-left corner of `part`, which lies
// on whole chroma samples.
Planes planesAt(const PlanarPicture &picture, const QRect &part) {
    const Subsampling sub = subsamplingOf(picture.format);
    Planes planes{picture.planes, picture.strides};
    if (picture.format == Format::YV12) {
        std::swap(planes.data[1], planes.data[2]);
        std::swap(planes.strides[1], planes.strides[2]);
    }
    const int bytesPerSample = isDeep(picture.format) ? 2 : 1;
    const int bytesPerLuma = isPacked(picture.format) ? 4 : bytesPerSample;
    planes.data[0] += std::ptrdiff_t{part.y()} * planes.strides[0] + part.x() * bytesPerLuma;
    if (isPacked(picture.format))
        return planes;
    const int chromaX = part.x() >> sub.x;
    const int chromaY = part.y() >> sub.y;
    const int chromaPlanes = isSemiPlanar(picture.format) ? 1 : 2;
    const int bytesPerChroma = (isSemiPlanar(picture.format) ? 2 : 1) * bytesPerSample;
    for (int i = 1; i <= chromaPlanes; ++i)
        planes.data[i] += std::ptrdiff_t{chromaY} * planes.strides[i] + chromaX * bytesPerChroma;
    return planes;
}

// Writes `planes` (of `format`, `size` pixels) as 32-bit RGB to `out` through
// the colour controls.
void balancedToRgb(Format format, const Planes &planes, QSize size, const BalancedColours &colours,
                   std::uint8_t *out, int outStride) {
    const Subsampling sub = subsamplingOf(format);
    const auto &[data, strides] = planes;
    const int w = size.width();
    for (int row = 0; row < size.height(); ++row) {
        const std::uint8_t *y = data[0] + std::ptrdiff_t{row} * strides[0];
        std::uint8_t *dst = out + std::ptrdiff_t{row} * outStride;
        if (isPacked(format)) {
            colours.bgrxRow(y, dst, w);
            continue;
        }
        const std::ptrdiff_t chromaRow = row >> sub.y;
        const std::uint8_t *u = data[1] + chromaRow * strides[1];
        if (!isSemiPlanar(format)) {
            colours.yuvRow(y, u, data[2] + chromaRow * strides[2], sub.x, dst, w);
            continue;
        }
        // Interleaved chroma is split a stretch of the row at a time.
        constexpr int kStretch = 512;
        std::array<std::uint8_t, kStretch / 2> first;
        std::array<std::uint8_t, kStretch / 2> second;
        const bool vu = format == Format::NV21;
        for (int x = 0; x < w; x += kStretch) {
            const int pixels = std::min(kStretch, w - x);
            libyuv::SplitUVPlane(u + x, 0, first.data(), 0, second.data(), 0, samplesOf(pixels, 1),
                                 1);
            colours.yuvRow(y + x, vu ? second.data() : first.data(),
                           vu ? first.data() : second.data(), 1, dst + std::ptrdiff_t{4} * x,
                           pixels);
        }
    }
}

// Writes `planes` (of `format`, `size` pixels) as 32-bit RGB to `out`.
void toRgb(Format format, const Planes &planes, QSize size, const Colours &colours,
           std::uint8_t *out, int outStride) {
    if (colours.balanced) {
        balancedToRgb(format, planes, size, *colours.balanced, out, outStride);
        return;
    }
    const libyuv::YuvConstants *constants = colours.constants;
    const auto &[data, strides] = planes;
    const int w = size.width();
    const int h = size.height();
    switch (format) {
    case Format::I420:
    case Format::YV12:
        libyuv::I420ToARGBMatrix(data[0], strides[0], data[1], strides[1], data[2], strides[2], out,
                                 outStride, constants, w, h);
        break;
    case Format::I422:
        libyuv::I422ToARGBMatrix(data[0], strides[0], data[1], strides[1], data[2], strides[2], out,
                                 outStride, constants, w, h);
        break;
    case Format::I444:
        libyuv::I444ToARGBMatrix(data[0], strides[0], data[1], strides[1], data[2], strides[2], out,
                                 outStride, constants, w, h);
        break;
    case Format::NV12:
        libyuv::NV12ToARGBMatrix(data[0], strides[0], data[1], strides[1], out, outStride,
                                 constants, w, h);
        break;
    case Format::NV21:
        libyuv::NV21ToARGBMatrix(data[0], strides[0], data[1], strides[1], out, outStride,
                                 constants, w, h);
        break;
    case Format::BGRx:
    case Format::BGRA:
        libyuv::ARGBCopy(data[0], strides[0], out, outStride, w, h);
        break;
    default: // 10 and 12 bits: deepToRgb
        break;
    }
}

// Planes of 16-bit samples as libyuv's functions for them take them: strides
// in samples.
struct DeepPlanes {
    std::array<const std::uint16_t *, 3> data{};
    std::array<int, 3> strides{};
};

DeepPlanes deepPlanesOf(const Planes &planes) {
    DeepPlanes deep;
    for (std::size_t i = 0; i < 3; ++i) {
        deep.data[i] = reinterpret_cast<const std::uint16_t *>(planes.data[i]);
        deep.strides[i] = planes.strides[i] / 2;
    }
    return deep;
}

// Writes the 10- or 12-bit `planes` (of `format`, `size` pixels) as 32-bit RGB
// to `out`.
void deepToRgb(Format format, const DeepPlanes &planes, QSize size,
               const libyuv::YuvConstants *constants, std::uint8_t *out, int outStride) {
    const auto &[data, strides] = planes;
    const int w = size.width();
    const int h = size.height();
    switch (format) {
    case Format::I420_10:
        libyuv::I010ToARGBMatrix(data[0], strides[0], data[1], strides[1], data[2], strides[2], out,
                                 outStride, constants, w, h);
        break;
    case Format::I422_10:
        libyuv::I210ToARGBMatrix(data[0], strides[0], data[1], strides[1], data[2], strides[2], out,
                                 outStride, constants, w, h);
        break;
    case Format::I444_10:
        libyuv::I410ToARGBMatrix(data[0], strides[0], data[1], strides[1], data[2], strides[2], out,
                                 outStride, constants, w, h);
        break;
    case Format::I420_12:
        libyuv::I012ToARGBMatrix(data[0], strides[0], data[1], strides[1], data[2], strides[2], out,
                                 outStride, constants, w, h);
        break;
    case Format::P010:
    case Format::P012:
        // Reads the high bits, which hold both depths.
        libyuv::P010ToARGBMatrix(data[0], strides[0], data[1], strides[1], out, outStride,
                                 constants, w, h);
        break;
    default:
        break;
    }
}

// The 8-bit format of the same layout as the 10- or 12-bit `format`.
Format eightBitFormOf(Format format) {
    switch (format) {
    case Format::I422_10:
        return Format::I422;
    case Format::I444_10:
        return Format::I444;
    case Format::P010:
    case Format::P012:
        return Format::NV12;
    default:
        return Format::I420;
    }
}

// What libyuv's Convert16To8Plane multiplies the samples of `format` by to
// keep their top 8 bits: it keeps the top 16 of the product, so 16384 keeps the
// top 8 of 10 low bits and 4096 of 12; P01x hold theirs in the high byte.
int eightBitScaleOf(Format format) {
    return isSemiPlanar(format) ? 256 : format == Format::I420_12 ? 4096 : 16384;
}

// The rows of a plane of 16-bit samples, made 8-bit (the top 8 bits) only when
// the scaler asks for them: shrinking, it skips rows, and the two it holds stay
// in the cache, where a whole plane made 8-bit first would not.
class DeepRows final : public bilinear::SourceRows {
public:
    // `bytes` samples a row (both of a UV pair counted); `storage` holds two rows.
    DeepRows(const std::uint16_t *plane, int stride, int bytes, int scale,
             std::vector<std::uint8_t> &storage)
        : m_plane(plane), m_stride(stride), m_bytes(bytes), m_scale(scale) {
        storage.resize(2 * std::size_t(bytes));
        m_slots = {storage.data(), storage.data() + bytes};
    }

    // The row's 8-bit bytes are its samples, two bytes each here.
    void prefetchRow(int y, int samples) override {
        bilinear::prefetch(m_plane + std::ptrdiff_t{y} * m_stride, 2 * std::size_t(samples));
    }

    const std::uint8_t *row(int y) override {
        // Of the two rows held, the one asked for least recently makes way.
        if (m_rows[m_recent] != y) {
            m_recent ^= 1;
            if (m_rows[m_recent] != y) {
                libyuv::Convert16To8Plane(m_plane + std::ptrdiff_t{y} * m_stride, 0,
                                          m_slots[m_recent], 0, m_scale, m_bytes, 1);
                m_rows[m_recent] = y;
            }
        }
        return m_slots[m_recent];
    }

private:
    const std::uint16_t *m_plane;
    int m_stride; // in samples
    int m_bytes;
    int m_scale;
    std::array<std::uint8_t *, 2> m_slots{};
    std::array<int, 2> m_rows{-1, -1};
    std::size_t m_recent = 0;
};

// Whether every plane of `format` shrinks by exactly 3:2 both ways from `from`
// to `to` pixels, the chroma planes rounded up as libyuv sizes them.
bool shrinksByThreeToTwo(Format format, QSize from, QSize to) {
    const Subsampling sub = subsamplingOf(format);
    const auto exact = [](int source, int shown, int shift) {
        return 2 * samplesOf(source, shift) == 3 * samplesOf(shown, shift);
    };
    return exact(from.width(), to.width(), 0) && exact(from.height(), to.height(), 0) &&
           exact(from.width(), to.width(), sub.x) && exact(from.height(), to.height(), sub.y);
}

// Output rows scaled and converted at a time: their planes stay in the cache
// between the two steps.
constexpr int kBandRows = 16;

// Writes the YUV planes of `format` scaled to `to` pixels as 32-bit RGB to
// `out`, a band of rows at a time through `scratch`. fill(plane, firstRow,
// rows, bytes, dst, dstStride) writes rows firstRow .. firstRow + rows - 1 of
// the scaled plane, `bytes` long each, to `dst`.
template <typename Fill>
void bandsToRgb(Format format, QSize to, const Colours &colours, std::uint8_t *out, int outStride,
                std::vector<std::uint8_t> &scratch, const Fill &fill) {
    const Subsampling sub = subsamplingOf(format);
    const bool semiPlanar = isSemiPlanar(format);
    const int chromaPlanes = semiPlanar ? 1 : 2;
    const int lumaBytes = to.width();
    const int chromaBytes = samplesOf(to.width(), sub.x) * (semiPlanar ? 2 : 1);
    const int chromaBandRows = kBandRows >> sub.y;
    scratch.resize(std::size_t(kBandRows) * lumaBytes +
                   std::size_t(chromaPlanes) * chromaBandRows * chromaBytes);

    std::uint8_t *const luma = scratch.data();
    std::uint8_t *const chroma = luma + std::ptrdiff_t{kBandRows} * lumaBytes;
    const std::array<std::uint8_t *, 3> bandPlanes{
        luma, chroma, chroma + std::ptrdiff_t{chromaBandRows} * chromaBytes};
    const Planes band{{bandPlanes[0], bandPlanes[1], bandPlanes[2]},
                      {lumaBytes, chromaBytes, chromaBytes}};
    for (int row = 0; row < to.height(); row += kBandRows) {
        const int rows = std::min(kBandRows, to.height() - row);
        fill(0, row, rows, lumaBytes, bandPlanes[0], lumaBytes);
        // A last band of odd rows still takes the chroma row its last row shares.
        const int chromaRows = samplesOf(rows, sub.y);
        for (int plane = 1; plane <= chromaPlanes; ++plane)
            fill(plane, row >> sub.y, chromaRows, chromaBytes, bandPlanes[plane], chromaBytes);
        toRgb(format, band, QSize(to.width(), rows), colours, out + std::ptrdiff_t{row} * outStride,
              outStride);
    }
}

// Rows of an 8-bit plane: where the first lies and the stride between them.
struct RowBlock {
    const std::uint8_t *data;
    std::ptrdiff_t stride;
};

// Shrinks the YUV planes of `format` (see shrinksByThreeToTwo) to `to` pixels
// and writes them as 32-bit RGB to `out`. block(plane, first, rows, bytes) gives
// rows first .. first + rows - 1 of a plane at 8 bits, `bytes` long each.
template <typename Block>
void shrinkThreeToTwoToRgb(Format format, const Block &block, QSize to, const Colours &colours,
                           std::uint8_t *out, int outStride, std::vector<std::uint8_t> &scratch) {
    // Every band but the last is whole; the last still holds whole 3 x 3
    // blocks of every plane, since each plane's height is even.
    const int chromaChannels = isSemiPlanar(format) ? 2 : 1;
    bandsToRgb(format, to, colours, out, outStride, scratch,
               [&](int plane, int firstRow, int rows, int bytes, std::uint8_t *dst, int dstStride) {
                   const RowBlock src =
                       block(plane, firstRow / 2 * 3, (rows + 1) / 2 * 3, bytes / 2 * 3);
                   threetotwo::shrinkPlane(src.data, src.stride, dst, dstStride, bytes, rows,
                                           plane ? chromaChannels : 1);
               });
}

// Scales the 8-bit YUV planes of `format` and `from` pixels, read through
// `planes` (null past the format's planes), to `to` pixels and writes them as
// 32-bit RGB to `out`. `tables` keeps the luma and the chroma row tables from
// one picture to the next.
void scaleInBandsToRgb(Format format, const std::array<bilinear::SourceRows *, 3> &planes,
                       QSize from, QSize to, const Colours &colours, std::uint8_t *out,
                       int outStride, std::vector<std::uint8_t> &scratch,
                       std::array<bilinear::RowTable, 2> &tables,
                       std::vector<std::uint8_t> &rowBuffer) {
    const Subsampling sub = subsamplingOf(format);
    const std::array<QSize, 2> fromSamples{
        from, QSize(samplesOf(from.width(), sub.x), samplesOf(from.height(), sub.y))};
    const std::array<QSize, 2> toSamples{
        to, QSize(samplesOf(to.width(), sub.x), samplesOf(to.height(), sub.y))};
    for (int i = 0; i < 2; ++i) {
        const int channels = i && isSemiPlanar(format) ? 2 : 1;
        if (!tables[i].isFor(fromSamples[i].width(), toSamples[i].width(), channels))
            tables[i] = bilinear::RowTable(fromSamples[i].width(), toSamples[i].width(), channels);
    }
    bandsToRgb(format, to, colours, out, outStride, scratch,
               [&](int plane, int firstRow, int rows, int, std::uint8_t *dst, int dstStride) {
                   const int i = plane ? 1 : 0;
                   bilinear::scaleRows(*planes[std::size_t(plane)], fromSamples[i].height(),
                                       toSamples[i].height(), firstRow, rows, tables[i], dst,
                                       dstStride, rowBuffer);
               });
}

} // namespace

QImage FrameConverter::convert(const PlanarPicture &picture, QRect source, QSize size,
                               std::span<const OverlayPicture> overlays) {
    if (size.isEmpty())
        return {};
    QImage &image = takeImage(size);
    if (!convertInto(picture, source, image, overlays))
        return {};
    return image;
}

bool FrameConverter::convertInto(const PlanarPicture &picture, QRect source, QImage &image,
                                 std::span<const OverlayPicture> overlays) {
    source &= QRect(QPoint(0, 0), picture.size);
    const QSize size = image.size();
    if (source.isEmpty() || size.isEmpty() || !picture.planes[0])
        return false;
    // Start on a whole chroma sample: at most one picture pixel more on the left
    // and top, so the chroma planes stay aligned with the luma plane.
    const Subsampling sub = subsamplingOf(picture.format);
    const int left = source.x() & ~((1 << sub.x) - 1);
    const int top = source.y() & ~((1 << sub.y) - 1);
    source.setLeft(left);
    source.setTop(top);

    std::uint8_t *out = image.bits();
    const int outStride = static_cast<int>(image.bytesPerLine());
    const Planes planes = planesAt(picture, source);
    const Colours colours = coloursOf(picture, m_balance);
    const auto inBands = [&](Format format, std::array<bilinear::SourceRows *, 3> rows) {
        // libyuv's scaler gathers each pixel across on its own, costing several
        // times the colour conversion; a table of shuffles does eight at a time.
        scaleInBandsToRgb(format, rows, source.size(), size, colours, out, outStride, m_scaled,
                          m_rowTables, m_rowBuffer);
    };
    // Writes the 8-bit YUV `from` (of `format`) of the source's size as RGB of the shown size.
    const auto toShown = [&](Format format, const Planes &from) {
        if (source.size() == size) {
            toRgb(format, from, size, colours, out, outStride);
        } else if (shrinksByThreeToTwo(format, source.size(), size)) {
            // 1080p shown 720 rows high has a fast path (ThreeToTwoShrink.h).
            const auto block = [&](int plane, int first, int, int) {
                const int stride = from.strides[std::size_t(plane)];
                return RowBlock{from.data[std::size_t(plane)] + std::ptrdiff_t{first} * stride,
                                stride};
            };
            shrinkThreeToTwoToRgb(format, block, size, colours, out, outStride, m_scaled);
        } else {
            std::array<bilinear::PlaneRows, 3> rows{
                bilinear::PlaneRows(from.data[0], from.strides[0]),
                bilinear::PlaneRows(from.data[1], from.strides[1]),
                bilinear::PlaneRows(from.data[2], from.strides[2])};
            inBands(format, {&rows[0], &rows[1], &rows[2]});
        }
    };
    if (isDeep(picture.format) && source.size() == size && !colours.balanced) {
        deepToRgb(picture.format, deepPlanesOf(planes), size, colours.constants, out, outStride);
    } else if (isDeep(picture.format)) {
        // libyuv's 16-bit scaler makes most sizes one sample at a time in plain
        // C; the top 8 bits through the 8-bit scalers cost a third as much, and
        // the shown picture has 8 bits a channel anyway. The colour controls
        // work on 8 bits too. Rows are made 8-bit as the band being made needs
        // them, never a whole plane, which would leave the cache.
        const Format eightBitForm = eightBitFormOf(picture.format);
        const DeepPlanes deep = deepPlanesOf(planes);
        const int scale = eightBitScaleOf(picture.format);
        // Rows first .. first + rows - 1 of a plane, `bytes` samples each, made 8-bit at `dst`.
        const auto toEightBits = [&](int plane, int first, int rows, int bytes, std::uint8_t *dst,
                                     int dstStride) {
            const int stride = deep.strides[std::size_t(plane)];
            libyuv::Convert16To8Plane(deep.data[std::size_t(plane)] +
                                          std::ptrdiff_t{first} * stride,
                                      stride, dst, dstStride, scale, bytes, rows);
        };
        if (source.size() == size) {
            bandsToRgb(eightBitForm, size, colours, out, outStride, m_scaled, toEightBits);
        } else if (shrinksByThreeToTwo(eightBitForm, source.size(), size)) {
            const auto block = [&](int plane, int first, int rows, int bytes) {
                m_deepRows[0].resize(std::size_t(rows) * bytes);
                toEightBits(plane, first, rows, bytes, m_deepRows[0].data(), bytes);
                return RowBlock{m_deepRows[0].data(), bytes};
            };
            shrinkThreeToTwoToRgb(eightBitForm, block, size, colours, out, outStride, m_scaled);
        } else {
            const int lumaBytes = source.width();
            const int chromaBytes =
                samplesOf(source.width(), sub.x) * (isSemiPlanar(picture.format) ? 2 : 1);
            std::array<DeepRows, 3> rows{
                DeepRows(deep.data[0], deep.strides[0], lumaBytes, scale, m_deepRows[0]),
                DeepRows(deep.data[1], deep.strides[1], chromaBytes, scale, m_deepRows[1]),
                DeepRows(deep.data[2], deep.strides[2], chromaBytes, scale, m_deepRows[2])};
            inBands(eightBitForm, {&rows[0], &rows[1], &rows[2]});
        }
    } else if (isPacked(picture.format) && source.size() != size) {
        libyuv::ARGBScale(planes.data[0], planes.strides[0], source.width(), source.height(), out,
                          outStride, size.width(), size.height(), kFilter);
        if (colours.balanced)
            balancedToRgb(picture.format, {{out}, {outStride}}, size, *colours.balanced, out,
                          outStride);
    } else {
        toShown(picture.format, planes);
    }
    if (isPacked(picture.format)) {
        // QImage::Format_RGB32 wants an opaque alpha byte; BGRx leaves it undefined.
        for (int row = 0; row < size.height(); ++row) {
            auto *pixel = reinterpret_cast<QRgb *>(image.scanLine(row));
            for (int x = 0; x < size.width(); ++x)
                pixel[x] |= 0xff000000u;
        }
    }
    m_overlays.blend(image, source, overlays);
    return true;
}

// A pool image of `size` that nobody else holds, so writing to it copies nothing.
QImage &FrameConverter::takeImage(QSize size) {
    for (QImage &image : m_pool) {
        if (image.size() == size && image.isDetached())
            return image;
    }
    for (QImage &image : m_pool) {
        if (image.isNull() || image.isDetached()) {
            image = QImage(size, QImage::Format_RGB32);
            return image;
        }
    }
    if (m_pool.size() < kPoolSize)
        return m_pool.emplace_back(size, QImage::Format_RGB32);
    // Every image is still held elsewhere: its holders keep it, the pool moves on.
    m_pool[m_nextEvicted] = QImage(size, QImage::Format_RGB32);
    QImage &image = m_pool[m_nextEvicted];
    m_nextEvicted = (m_nextEvicted + 1) % kPoolSize;
    return image;
}
