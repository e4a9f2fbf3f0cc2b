#include "video/FrameConverter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <vector>

#include <QColor>
#include <gtest/gtest.h>

#include "video/BalancedColours.h"
#include "video/BilinearScale.h"
#include "video/ThreeToTwoShrink.h"

namespace {

using Format = PlanarPicture::Format;
using Matrix = PlanarPicture::Matrix;

// Full-intensity colour bars.
const QRgb kBars[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                      qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255),   qRgb(0, 0, 0)};
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGrey = qRgb(90, 140, 200);

// What the picture shows at a pixel; `size` is the whole picture's.
using Pattern = std::function<QRgb(QSize size, int x, int y)>;

// Eight vertical bars, their edges on even columns.
QRgb bars(QSize size, int x, int) {
    const int width = std::max(2, size.width() / 8 & ~1);
    return kBars[std::min(7, x / width)];
}

// Bars between a blue band at the top and one at the bottom, each a fifth of
// the height.
QRgb bandedBars(QSize size, int x, int y) {
    const int band = size.height() / 5 & ~1;
    return y < band || y >= size.height() - band ? kBlue : bars(size, x, y);
}

// A red 24 x 24 block around the picture's centre, blue elsewhere.
QRgb redCentre(QSize size, int x, int y) {
    const int cx = size.width() / 2 & ~1;
    const int cy = size.height() / 2 & ~1;
    return x >= cx - 12 && x < cx + 12 && y >= cy - 12 && y < cy + 12 ? kRed : kBlue;
}

QRgb flat(QSize, int, int) {
    return kGrey;
}

// A different colour at every pixel, with no pattern a filter could follow.
QRgb texture(QSize, int x, int y) {
    const std::uint32_t hash =
        (std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u) * 2654435761u;
    return qRgb(int(hash >> 24), int(hash >> 16 & 255), int(hash >> 8 & 255));
}

// The Y'CbCr definition of each matrix: the weights of red and blue in luma.
struct LumaWeights {
    double kr;
    double kb;
};

LumaWeights weightsOf(Matrix matrix) {
    switch (matrix) {
    case Matrix::BT709:
        return {0.2126, 0.0722};
    case Matrix::BT2020:
        return {0.2627, 0.0593};
    case Matrix::BT601:
        break;
    }
    return {0.299, 0.114};
}

struct Ycc {
    int y, cb, cr;
};

std::uint8_t byte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// R'G'B' to Y'CbCr as the standards write it, in `bits` bits: limited range
// puts luma on 16..235 and chroma on 16..240 (times 4 for 10 bits), full range
// uses the whole span for both.
Ycc encode(QRgb rgb, Matrix matrix, bool fullRange, int bits) {
    const auto [kr, kb] = weightsOf(matrix);
    const double r = qRed(rgb) / 255.0;
    const double g = qGreen(rgb) / 255.0;
    const double b = qBlue(rgb) / 255.0;
    const double y = kr * r + (1 - kr - kb) * g + kb * b;
    const double pb = (b - y) / (2 * (1 - kb));
    const double pr = (r - y) / (2 * (1 - kr));
    const int top = (1 << bits) - 1;
    const auto level = [top](double value) {
        return static_cast<int>(std::clamp(std::lround(value), 0L, long{top}));
    };
    const int half = 1 << (bits - 1);
    if (fullRange)
        return {level(top * y), level(half + top * pb), level(half + top * pr)};
    const double unit = 1 << (bits - 8); // one 8-bit level
    return {level(unit * (16 + 219 * y)), level(half + unit * 224 * pb),
            level(half + unit * 224 * pr)};
}

// Bits per sample; 16-bit samples hold them in the low bits, or in the high
// bits for the interleaved P01x.
int bitsOf(Format format) {
    switch (format) {
    case Format::I420_10:
    case Format::I422_10:
    case Format::I444_10:
    case Format::P010:
        return 10;
    case Format::I420_12:
    case Format::P012:
        return 12;
    default:
        return 8;
    }
}

struct Case {
    const char *name;
    Format format;
    Matrix matrix;
    bool fullRange;
    QSize picture;
    Pattern pattern;
    QRect source{};  // empty: the whole picture
    QSize out{};     // empty: the source's size
    int padding = 0; // bytes after each row of every plane
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// A picture of `c` in memory: every plane with the case's padding, filled with
// a value that shows up as a wrong colour wherever it is read.
struct Picture {
    std::vector<std::uint8_t> planes[3];
    PlanarPicture picture;
};

Picture makePicture(const Case &c) {
    Picture p;
    PlanarPicture &pic = p.picture;
    pic.format = c.format;
    pic.size = c.picture;
    pic.matrix = c.matrix;
    pic.fullRange = c.fullRange;
    const int w = c.picture.width();
    const int h = c.picture.height();
    const auto colourAt = [&](int x, int y) { return c.pattern(c.picture, x, y); };

    if (c.format == Format::BGRx || c.format == Format::BGRA) {
        pic.strides[0] = 4 * w + c.padding;
        p.planes[0].assign(std::size_t(pic.strides[0]) * h, 0x5a);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint8_t *pixel = &p.planes[0][std::size_t(y) * pic.strides[0] + 4 * x];
                const QRgb rgb = colourAt(x, y);
                pixel[0] = std::uint8_t(qBlue(rgb));
                pixel[1] = std::uint8_t(qGreen(rgb));
                pixel[2] = std::uint8_t(qRed(rgb));
                pixel[3] = c.format == Format::BGRA ? 128 : 0;
            }
        }
        pic.planes[0] = p.planes[0].data();
        return p;
    }

    const bool halfWide = c.format != Format::I444 && c.format != Format::I444_10;
    const bool halfHigh = halfWide && c.format != Format::I422 && c.format != Format::I422_10;
    const int cw = halfWide ? (w + 1) / 2 : w;
    const int ch = halfHigh ? (h + 1) / 2 : h;
    const bool interleaved = c.format == Format::NV12 || c.format == Format::NV21 ||
                             c.format == Format::P010 || c.format == Format::P012;
    const int bits = bitsOf(c.format);
    const int bytes = bits > 8 ? 2 : 1;
    const int shift = interleaved && bits > 8 ? 16 - bits : 0;
    // Writes sample `index` of a row, little-endian.
    const auto put = [&](int plane, int y, int index, int value) {
        std::uint8_t *sample =
            &p.planes[plane][std::size_t(y) * pic.strides[plane] + std::size_t(index) * bytes];
        const int stored = value << shift;
        sample[0] = std::uint8_t(stored);
        if (bytes == 2)
            sample[1] = std::uint8_t(stored >> 8);
    };
    pic.strides[0] = w * bytes + c.padding;
    p.planes[0].assign(std::size_t(pic.strides[0]) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(0, y, x, encode(colourAt(x, y), c.matrix, c.fullRange, bits).y);
    const int chromaPlanes = interleaved ? 1 : 2;
    for (int i = 1; i <= chromaPlanes; ++i) {
        pic.strides[i] = (interleaved ? 2 * cw : cw) * bytes + c.padding;
        p.planes[i].assign(std::size_t(pic.strides[i]) * ch, 255);
    }
    // Each chroma sample takes the colour of the first pixel it covers.
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            const Ycc ycc = encode(colourAt(halfWide ? 2 * x : x, halfHigh ? 2 * y : y), c.matrix,
                                   c.fullRange, bits);
            // Plane order in memory: I420/I422/I444 U then V, YV12 V then U,
            // NV12 UV pairs, NV21 VU pairs.
            const bool vFirst = c.format == Format::YV12 || c.format == Format::NV21;
            const int first = vFirst ? ycc.cr : ycc.cb;
            const int second = vFirst ? ycc.cb : ycc.cr;
            if (interleaved) {
                put(1, y, 2 * x, first);
                put(1, y, 2 * x + 1, second);
            } else {
                put(1, y, x, first);
                put(2, y, x, second);
            }
        }
    }
    for (int i = 0; i <= chromaPlanes; ++i)
        pic.planes[i] = p.planes[i].data();
    return p;
}

// How far each channel may be from the source colour: a little more than the
// rounding of 8-bit Y'CbCr and of the converter's fixed-point arithmetic.
constexpr int kTolerance = 5;

class Conversion : public ::testing::TestWithParam<Case> {};

// The colour `rgb` of a picture of `c` through `balance` as the colour controls
// mean it: its Y'CbCr (limited BT.601 for RGB pictures) balanced as
// videobalance does, in exact arithmetic, then back to RGB.
QRgb balanced(const Case &c, QRgb rgb, const MediaGraph::ColorBalance &balance) {
    const bool packed = c.format == Format::BGRx || c.format == Format::BGRA;
    const Matrix matrix = packed ? Matrix::BT601 : c.matrix;
    const bool full = !packed && c.fullRange;
    const Ycc ycc = encode(rgb, matrix, full, 8);
    const double turn = std::acos(-1.0) * balance.hue;
    const double y = 16 + (ycc.y - 16) * balance.contrast + 255 * balance.brightness;
    const double cb = (ycc.cb - 128) * balance.saturation;
    const double cr = (ycc.cr - 128) * balance.saturation;
    const double pb = (std::cos(turn) * cb + std::sin(turn) * cr) / (full ? 255 : 224);
    const double pr = (-std::sin(turn) * cb + std::cos(turn) * cr) / (full ? 255 : 224);
    const double luma = full ? y / 255 : (y - 16) / 219;
    const auto [kr, kb] = weightsOf(matrix);
    const double r = luma + 2 * (1 - kr) * pr;
    const double b = luma + 2 * (1 - kb) * pb;
    const double g = (luma - kr * r - kb * b) / (1 - kr - kb);
    return qRgb(byte(255 * r), byte(255 * g), byte(255 * b));
}

// Every output pixel whose place in the picture lies well inside one colour
// area (not within a filter's reach of an edge) must show that colour through
// `balance`; and enough of them must be checked for the case to mean something.
void expectColoursAtTheirPlaces(const Case &c, const MediaGraph::ColorBalance &balance) {
    const Picture picture = makePicture(c);
    const QRect source = c.source.isEmpty() ? QRect(QPoint(0, 0), c.picture) : c.source;
    const QSize out = c.out.isEmpty() ? source.size() : c.out;

    FrameConverter converter;
    converter.setBalance(balance);
    const QImage image = converter.convert(picture.picture, source, out);
    ASSERT_EQ(image.size(), out);
    ASSERT_EQ(image.format(), QImage::Format_RGB32);

    const double sx = double(source.width()) / out.width();
    const double sy = double(source.height()) / out.height();
    // A filter's reach in picture pixels: two steps of the scale either side,
    // in chroma samples, which may cover two pixels each.
    const int reach = 2 * (2 + static_cast<int>(std::ceil(std::max(sx, sy))));
    // The picture's colours, and where they hold all around within the reach.
    const int w = c.picture.width();
    const int h = c.picture.height();
    std::vector<QRgb> colours(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            colours[std::size_t(y) * w + x] = c.pattern(c.picture, x, y);
    const auto colourAt = [&](int x, int y) {
        return colours[std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
    };
    std::vector<bool> uniform(colours.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool same = true;
            for (int dy = -reach; dy <= reach && same; ++dy)
                for (int dx = -reach; dx <= reach && same; ++dx)
                    same = colourAt(x + dx, y + dy) == colourAt(x, y);
            uniform[std::size_t(y) * w + x] = same;
        }
    }

    int checked = 0;
    for (int oy = 0; oy < out.height(); ++oy) {
        for (int ox = 0; ox < out.width(); ++ox) {
            const int px = static_cast<int>(std::floor(source.x() + (ox + 0.5) * sx));
            const int py = static_cast<int>(std::floor(source.y() + (oy + 0.5) * sy));
            if (!uniform[std::size_t(py) * w + px])
                continue;
            ++checked;
            const QRgb expected = balance == MediaGraph::ColorBalance{}
                                      ? colourAt(px, py)
                                      : balanced(c, colourAt(px, py), balance);
            const QRgb got = image.pixel(ox, oy);
            const int error = std::max({std::abs(qRed(got) - qRed(expected)),
                                        std::abs(qGreen(got) - qGreen(expected)),
                                        std::abs(qBlue(got) - qBlue(expected))});
            ASSERT_LE(error, kTolerance)
                << "output (" << ox << ", " << oy << ") from picture (" << px << ", " << py
                << "): got " << qPrintable(QColor(got).name()) << ", expected "
                << qPrintable(QColor(expected).name());
            ASSERT_EQ(qAlpha(got), 255);
        }
    }
    EXPECT_GE(checked, out.width() * out.height() / 4) << "too few pixels lie inside an area";
}

TEST_P(Conversion, ShowsTheSourceColoursAtTheirPlaces) {
    expectColoursAtTheirPlaces(GetParam(), {});
}

// The colour controls ride on every path: each layout and depth, scaled or not.
TEST_P(Conversion, AppliesTheColourControlsOnTheWay) {
    // Grey and brighter; a turn of the hue with more contrast and less saturation.
    for (const MediaGraph::ColorBalance balance :
         {MediaGraph::ColorBalance{0.1, 1, 0, 0}, MediaGraph::ColorBalance{0, 1.2, 0.4, 0.7}}) {
        SCOPED_TRACE(balance.hue);
        expectColoursAtTheirPlaces(GetParam(), balance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Conversion,
    ::testing::Values(
        // The colour matrices and ranges, 1:1 on 4:2:0.
        Case{"BT601Limited", Format::I420, Matrix::BT601, false, {256, 16}, bars},
        Case{"BT601Full", Format::I420, Matrix::BT601, true, {256, 16}, bars},
        Case{"BT709Limited", Format::I420, Matrix::BT709, false, {256, 16}, bars},
        Case{"BT709Full", Format::I420, Matrix::BT709, true, {256, 16}, bars},
        Case{"BT2020Limited", Format::I420, Matrix::BT2020, false, {256, 16}, bars},
        // Every layout the sink takes.
        Case{"YV12", Format::YV12, Matrix::BT601, false, {256, 16}, bars},
        Case{"NV12", Format::NV12, Matrix::BT709, false, {256, 16}, bars},
        Case{"NV21", Format::NV21, Matrix::BT601, true, {256, 16}, bars},
        Case{"I422", Format::I422, Matrix::BT601, false, {256, 16}, bars},
        Case{"I444", Format::I444, Matrix::BT709, true, {256, 16}, bars},
        Case{"BGRx", Format::BGRx, Matrix::BT601, false, {256, 16}, bars},
        Case{"BGRA", Format::BGRA, Matrix::BT601, false, {256, 16}, bars},
        // Shrinking (more than half: averaging) and enlarging, 4:2:0 and 4:2:2.
        Case{"Shrunk420", Format::I420, Matrix::BT709, false, {320, 48}, bars, {}, {100, 15}},
        Case{"Shrunk422", Format::I422, Matrix::BT601, false, {320, 48}, bars, {}, {150, 21}},
        Case{"ShrunkNV12", Format::NV12, Matrix::BT601, false, {320, 48}, bars, {}, {213, 31}},
        Case{
            "ShrunkThreeToTwo", Format::NV21, Matrix::BT709, false, {480, 72}, bars, {}, {320, 48}},
        Case{"Enlarged420", Format::I420, Matrix::BT601, false, {128, 32}, bars, {}, {201, 41}},
        Case{"Enlarged422", Format::I422, Matrix::BT709, true, {128, 32}, bars, {}, {230, 53}},
        Case{"EnlargedBGRx", Format::BGRx, Matrix::BT601, false, {128, 32}, bars, {}, {199, 40}},
        // Odd sizes: the last chroma sample covers one column or row only.
        Case{"Odd420", Format::I420, Matrix::BT601, false, {7, 5}, flat},
        Case{"Odd420Scaled", Format::I420, Matrix::BT601, false, {7, 5}, flat, {}, {13, 9}},
        Case{"Odd422", Format::I422, Matrix::BT709, false, {9, 3}, flat, {}, {4, 2}},
        Case{"OddNV12", Format::NV12, Matrix::BT601, false, {5, 7}, flat, {}, {5, 7}},
        Case{
            "OddBarsEnlarged", Format::I420, Matrix::BT709, false, {161, 91}, bars, {}, {853, 480}},
        Case{"OnePixel", Format::I420, Matrix::BT601, false, {1, 1}, flat},
        Case{"OnePixelEnlarged", Format::I420, Matrix::BT601, false, {1, 1}, flat, {}, {3, 2}},
        // 10 and 12 bits: every depth and layout, 1:1, shrunk, enlarged, odd-sized
        // and zoomed.
        Case{"I420_10Limited", Format::I420_10, Matrix::BT709, false, {256, 16}, bars},
        Case{"I420_10Full", Format::I420_10, Matrix::BT709, true, {256, 16}, bars},
        Case{"I420_10BT2020", Format::I420_10, Matrix::BT2020, false, {256, 16}, bars},
        Case{"I422_10", Format::I422_10, Matrix::BT601, false, {256, 16}, bars},
        Case{"I444_10", Format::I444_10, Matrix::BT709, true, {256, 16}, bars},
        Case{"I420_12", Format::I420_12, Matrix::BT2020, false, {256, 16}, bars},
        Case{"P010", Format::P010, Matrix::BT709, false, {256, 16}, bars},
        Case{"P012Full", Format::P012, Matrix::BT601, true, {256, 16}, bars},
        Case{"Shrunk420_10", Format::I420_10, Matrix::BT709, false, {480, 72}, bars, {}, {320, 48}},
        Case{"ShrunkP010", Format::P010, Matrix::BT709, false, {320, 48}, bars, {}, {213, 31}},
        Case{
            "Enlarged422_10", Format::I422_10, Matrix::BT709, true, {128, 32}, bars, {}, {230, 53}},
        Case{"EnlargedP012", Format::P012, Matrix::BT601, false, {128, 32}, bars, {}, {201, 41}},
        Case{"Odd420_10", Format::I420_10, Matrix::BT709, false, {7, 5}, flat},
        Case{"OddP010Scaled", Format::P010, Matrix::BT601, false, {9, 7}, flat, {}, {13, 9}},
        Case{"OddBars420_10Enlarged",
             Format::I420_10,
             Matrix::BT709,
             false,
             {161, 91},
             bars,
             {},
             {853, 480}},
        Case{"PaddedStrideP010", Format::P010, Matrix::BT709, false, {30, 10}, bars, {}, {}, 12},
        Case{"Zoom99Of420_10",
             Format::I420_10,
             Matrix::BT601,
             false,
             {320, 240},
             redCentre,
             {158, 118, 4, 3},
             {640, 480}},
        // Rows padded with bytes that would show as another colour.
        Case{"PaddedStride", Format::I420, Matrix::BT601, false, {30, 10}, bars, {}, {}, 34},
        Case{"PaddedStrideScaled",
             Format::NV12,
             Matrix::BT709,
             false,
             {30, 10},
             bars,
             {},
             {47, 13},
             18},
        // Digital zoom 99 keeps the central 4 x 3 of 320 x 240, shown at 640 x 480.
        Case{"Zoom99",
             Format::I420,
             Matrix::BT601,
             false,
             {320, 240},
             redCentre,
             {158, 118, 4, 3},
             {640, 480}},
        Case{"Zoom99Of422",
             Format::I422,
             Matrix::BT601,
             false,
             {320, 240},
             redCentre,
             {158, 118, 4, 3},
             {640, 480}},
        // Crop of 4:3 into 848 x 390 keeps the middle 147 rows: no blue band shows.
        Case{"Crop",
             Format::I420,
             Matrix::BT709,
             false,
             {320, 240},
             bandedBars,
             {0, 46, 320, 147},
             {848, 390}},
        // A part starting on an odd pixel (zoom 2 of 320 x 240 starts at 3, 2).
        Case{"OddOffset",
             Format::I420,
             Matrix::BT601,
             false,
             {320, 240},
             bandedBars,
             {3, 51, 314, 137},
             {500, 300}}),
    [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

// Scaling planar pictures has paths of their own: shrinking by exactly 3:2 in
// every plane, and bands of rows scaled across through a table.
struct ScaleCase {
    const char *name;
    Format format;
    QSize picture;
    QRect source; // empty: the whole picture
    QSize out;
    int padding = 0;
};

void PrintTo(const ScaleCase &c, std::ostream *os) {
    *os << c.name;
}

// A picture's part `source` scaled to `out` by bilinear filtering with centred
// samples (output i samples source (i + 0.5) * from / to - 0.5), computed in
// doubles plane by plane, as a picture of the same format. Rows more than twice
// as long as the output's are first halved across, each pair of samples
// averaged (an odd last one kept), until they are no longer.
Picture bilinearReference(const PlanarPicture &picture, QRect source, QSize out) {
    const bool interleaved = picture.format == Format::NV12 || picture.format == Format::NV21;
    const int xShift = picture.format == Format::I444 ? 0 : 1;
    const int yShift = picture.format == Format::I444 || picture.format == Format::I422 ? 0 : 1;
    Picture reference;
    reference.picture = picture;
    reference.picture.size = out;
    for (int i = 0; i < (interleaved ? 2 : 3); ++i) {
        const int xs = i ? xShift : 0;
        const int ys = i ? yShift : 0;
        const int channels = i && interleaved ? 2 : 1;
        const auto samples = [](int pixels, int shift) {
            return (pixels + (1 << shift) - 1) >> shift;
        };
        const int rowW = samples(source.width(), xs);
        const int fromH = samples(source.height(), ys);
        const int toW = samples(out.width(), xs);
        const int toH = samples(out.height(), ys);
        const int stride = picture.strides[i];
        const std::uint8_t *from = picture.planes[i] + std::ptrdiff_t{source.y() >> ys} * stride +
                                   (source.x() >> xs) * channels;
        // Widths of the row as halved 0, 1, ... times.
        std::vector<int> widths{rowW};
        while (widths.back() > 2 * toW)
            widths.push_back((widths.back() + 1) / 2);
        const int fromW = widths.back();
        const std::function<double(std::size_t, int, int, int)> halvedAt =
            [&](std::size_t halvings, int x, int y, int c) {
                if (halvings == 0)
                    return double(from[std::ptrdiff_t{y} * stride + x * channels + c]);
                const int last = widths[halvings - 1] - 1;
                return (halvedAt(halvings - 1, 2 * x, y, c) +
                        halvedAt(halvings - 1, std::min(2 * x + 1, last), y, c)) /
                       2;
            };
        const auto at = [&](int x, int y, int c) {
            return halvedAt(widths.size() - 1, std::min(x, fromW - 1), std::min(y, fromH - 1), c);
        };
        std::vector<std::uint8_t> &plane = reference.planes[i];
        plane.resize(std::size_t(toW) * channels * toH);
        for (int y = 0; y < toH; ++y) {
            const double sy = std::clamp((y + 0.5) * fromH / toH - 0.5, 0.0, fromH - 1.0);
            const int y0 = int(std::floor(sy));
            const double fy = sy - y0;
            for (int x = 0; x < toW; ++x) {
                const double sx = std::clamp((x + 0.5) * fromW / toW - 0.5, 0.0, fromW - 1.0);
                const int x0 = int(std::floor(sx));
                const double fx = sx - x0;
                for (int c = 0; c < channels; ++c) {
                    const double top = (1 - fx) * at(x0, y0, c) + fx * at(x0 + 1, y0, c);
                    const double bottom = (1 - fx) * at(x0, y0 + 1, c) + fx * at(x0 + 1, y0 + 1, c);
                    plane[(std::size_t(y) * toW + x) * channels + c] =
                        byte((1 - fy) * top + fy * bottom);
                }
            }
        }
        reference.picture.planes[i] = plane.data();
        reference.picture.strides[i] = toW * channels;
    }
    return reference;
}

// The picture of `c` with its part scaled by the converter, and the reference
// planes converted unscaled, so any difference is the scaling's.
struct Scaled {
    QImage image;
    QImage expected;
};

Scaled scaleWithReference(const ScaleCase &c) {
    const Picture picture = makePicture(
        Case{c.name, c.format, Matrix::BT709, false, c.picture, texture, {}, {}, c.padding});
    const QRect source = c.source.isEmpty() ? QRect(QPoint(0, 0), c.picture) : c.source;
    FrameConverter converter;
    const QImage image = converter.convert(picture.picture, source, c.out);
    const Picture reference = bilinearReference(picture.picture, source, c.out);
    return {image, converter.convert(reference.picture, QRect(QPoint(0, 0), c.out), c.out)};
}

// Shrinking by exactly 3:2 gives what bilinear filtering gives, rounded once.
class ThreeToTwo : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ThreeToTwo, MatchesBilinearFilteringInDoubles) {
    const ScaleCase c = GetParam();
    const auto [shrunk, expected] = scaleWithReference(c);
    ASSERT_EQ(shrunk.size(), c.out);
    ASSERT_EQ(expected.size(), c.out);
    for (int y = 0; y < c.out.height(); ++y) {
        for (int x = 0; x < c.out.width(); ++x) {
            ASSERT_EQ(QColor(shrunk.pixel(x, y)).name(), QColor(expected.pixel(x, y)).name())
                << "at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ThreeToTwo,
    ::testing::Values(
        // Every planar layout; 100 columns take the 16-byte steps and a tail.
        ScaleCase{"I420", Format::I420, {150, 96}, {}, {100, 64}},
        ScaleCase{"YV12", Format::YV12, {150, 96}, {}, {100, 64}},
        ScaleCase{"NV12", Format::NV12, {150, 96}, {}, {100, 64}},
        ScaleCase{"NV21", Format::NV21, {150, 96}, {}, {100, 64}},
        ScaleCase{"I422", Format::I422, {150, 96}, {}, {100, 64}},
        ScaleCase{"I444", Format::I444, {150, 96}, {}, {100, 64}},
        // More rows than one band, the last band part filled.
        ScaleCase{"Tall", Format::I420, {96, 132}, {}, {64, 88}},
        // The smallest: one block of each plane.
        ScaleCase{"ThreeByThree", Format::I444, {3, 3}, {}, {2, 2}},
        ScaleCase{"SixBySix420", Format::I420, {6, 6}, {}, {4, 4}},
        // A zoomed or cropped part that happens to be 3:2.
        ScaleCase{"Part", Format::I420, {320, 240}, {42, 30, 96, 48}, {64, 32}},
        // Rows with odd padding, so that no row starts aligned.
        ScaleCase{"PaddedStride", Format::NV12, {150, 96}, {}, {100, 64}, 13},
        ScaleCase{"PaddedStride444", Format::I444, {51, 9}, {}, {34, 6}, 7}),
    [](const ::testing::TestParamInfo<ScaleCase> &param) { return std::string(param.param.name); });

// Bands weigh each pair of samples across in 128ths and blend rows to 8 bits
// first, so a plane sample may be off the exact value by one, and by two in
// rare places where its neighbours differ by most of the range, as in this
// texture; halvings round their means up and down in turn, half a level either
// way. Through the colour matrix that moves a channel by a few levels.
constexpr int kBandTolerance = 5;

class Bands : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Bands, MatchBilinearFilteringInDoubles) {
    const ScaleCase c = GetParam();
    const auto [scaled, expected] = scaleWithReference(c);
    ASSERT_EQ(scaled.size(), c.out);
    ASSERT_EQ(expected.size(), c.out);
    for (int y = 0; y < c.out.height(); ++y) {
        for (int x = 0; x < c.out.width(); ++x) {
            const QRgb got = scaled.pixel(x, y);
            const QRgb want = expected.pixel(x, y);
            const int error =
                std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                          std::abs(qBlue(got) - qBlue(want))});
            ASSERT_LE(error, kBandTolerance)
                << "at (" << x << ", " << y << "): got " << qPrintable(QColor(got).name())
                << ", expected " << qPrintable(QColor(want).name());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Bands,
    ::testing::Values(
        // 720p in the main window: odd sizes, shrunk to a little over half.
        ScaleCase{"Shrunk", Format::I420, {150, 90}, {}, {81, 49}},
        ScaleCase{"ShrunkNV12", Format::NV12, {150, 90}, {}, {81, 49}},
        ScaleCase{"ShrunkNV21", Format::NV21, {150, 90}, {}, {81, 49}},
        ScaleCase{"Shrunk422", Format::I422, {150, 90}, {}, {81, 49}},
        ScaleCase{"Shrunk444", Format::I444, {150, 90}, {}, {81, 49}},
        // Just under half, where every group reads nearly all of its 16 bytes.
        ScaleCase{"JustOverHalf", Format::I420, {199, 40}, {}, {100, 21}},
        ScaleCase{"JustOverHalfNV12", Format::NV12, {199, 40}, {}, {100, 21}},
        ScaleCase{"JustOverHalf444", Format::I444, {199, 40}, {}, {100, 21}},
        // Enlarged, and shrunk a little, both ways.
        ScaleCase{"Enlarged", Format::I420, {40, 30}, {}, {107, 80}},
        ScaleCase{"EnlargedNV12", Format::NV12, {40, 30}, {}, {107, 80}},
        ScaleCase{"Enlarged422", Format::I422, {40, 30}, {}, {107, 80}},
        ScaleCase{"Narrower", Format::I444, {64, 36}, {}, {57, 41}},
        // Shrunk to less than half: halved across once, and twice.
        ScaleCase{"Third", Format::I420, {150, 90}, {}, {50, 30}},
        ScaleCase{"ThirdNV12", Format::NV12, {150, 90}, {}, {50, 30}},
        ScaleCase{"OddThird", Format::I420, {151, 91}, {}, {47, 29}},
        ScaleCase{"Fifth444", Format::I444, {401, 60}, {}, {77, 20}},
        ScaleCase{"FifthNV21", Format::NV21, {401, 60}, {}, {77, 21}},
        // A sliver: halved until a sample or two is left.
        ScaleCase{"Sliver", Format::I420, {401, 60}, {}, {3, 2}},
        ScaleCase{"SliverNV12", Format::NV12, {401, 60}, {}, {2, 1}},
        // Rows shorter than one 16-byte load.
        ScaleCase{"Tiny", Format::I420, {9, 7}, {}, {13, 5}},
        // A part of the picture, and rows with odd padding.
        ScaleCase{"Part", Format::I420, {320, 240}, {42, 30, 97, 51}, {130, 70}},
        ScaleCase{"PartNV12", Format::NV12, {320, 240}, {42, 30, 97, 51}, {130, 70}},
        ScaleCase{"PaddedStride", Format::I420, {150, 90}, {}, {81, 49}, 13},
        ScaleCase{"PaddedStrideNV12", Format::NV12, {150, 90}, {}, {81, 49}, 13}),
    [](const ::testing::TestParamInfo<ScaleCase> &param) { return std::string(param.param.name); });

// Bytes often 0 or 255, else anything.
void fillWithExtremes(std::vector<std::uint8_t> &bytes, std::mt19937 &random) {
    for (std::uint8_t &value : bytes) {
        const std::uint32_t r = random();
        value = std::uint8_t(r % 4 == 0 ? (r >> 2 & 1) * 255 : r >> 8);
    }
}

// Rows of every length from a few bytes to several 16-byte steps, of planes and
// of UV pairs, shrunk to just over half and enlarged, from bytes often 0 or
// 255; the source ends at its last byte.
TEST(Bands, SimdKernelGivesThePlainKernelsBytes) {
    const bilinear::RowKernel simd = bilinear::simdRow();
    if (!simd)
        GTEST_SKIP() << "this processor has no SSSE3";
    std::mt19937 random(7);
    for (int channels : {1, 2}) {
        for (int from = 1; from <= 70; ++from) {
            for (int to : {(from + 1) / 2, from - 1, from + 3, 3 * from}) {
                if (to < 1)
                    continue;
                const bilinear::RowTable table(from, to, channels);
                std::vector<std::uint8_t> src(std::size_t(from * channels));
                fillWithExtremes(src, random);
                std::vector<std::uint8_t> plain(std::size_t(to * channels + 3), 0xa5);
                std::vector<std::uint8_t> fast = plain;
                bilinear::plainRow(table, src.data(), plain.data());
                simd(table, src.data(), fast.data());
                EXPECT_EQ(fast, plain) << from << " to " << to << " of " << channels << " channels";
            }
        }
    }
}

// Rows of every length from one sample to several 32-byte steps, of planes and
// of UV pairs; the source ends at its last byte.
TEST(Bands, SimdHalvingGivesThePlainHalvingsBytes) {
    const bilinear::HalvingKernel simd = bilinear::simdHalving();
    if (!simd)
        GTEST_SKIP() << "this processor has no SSSE3";
    std::mt19937 random(11);
    for (int channels : {1, 2}) {
        for (int samples = 1; samples <= 90; ++samples) {
            std::vector<std::uint8_t> src(std::size_t(samples * channels));
            fillWithExtremes(src, random);
            for (bool roundUp : {false, true}) {
                std::vector<std::uint8_t> plain(std::size_t((samples + 1) / 2 * channels + 3),
                                                0xa5);
                std::vector<std::uint8_t> fast = plain;
                bilinear::plainHalving(src.data(), samples, channels, roundUp, plain.data());
                simd(src.data(), samples, channels, roundUp, fast.data());
                EXPECT_EQ(fast, plain) << samples << " samples of " << channels
                                       << " channels, rounded " << (roundUp ? "up" : "down");
            }
        }
    }
}

// Scaled 10- and 12-bit pictures show their top 8 bits, made 8-bit row by row
// as the scaler reads them or a band at a time: the same picture in 8 bits
// converts to the same pixels. So do unscaled ones through the colour controls;
// untouched, they convert in full depth.
TEST(FrameConverter, ScalesDeepPicturesAsTheirTopEightBits) {
    struct Deep {
        Format format;
        Format eightBit;
    };
    for (const auto [format, eightBit] :
         {Deep{Format::I420_10, Format::I420}, Deep{Format::I422_10, Format::I422},
          Deep{Format::I444_10, Format::I444}, Deep{Format::I420_12, Format::I420},
          Deep{Format::P010, Format::NV12}}) {
        const Picture deep =
            makePicture(Case{"Deep", format, Matrix::BT709, false, {150, 96}, texture, {}, {}, 6});
        // The same picture in 8 bits: the top 8 of each sample.
        Picture eight;
        eight.picture = deep.picture;
        eight.picture.format = eightBit;
        const int drop = bitsOf(format) - 8 + (format == Format::P010 ? 6 : 0);
        for (std::size_t i = 0; i < 3 && deep.picture.planes[i]; ++i) {
            const std::vector<std::uint8_t> &from = deep.planes[i];
            for (std::size_t at = 0; at + 1 < from.size(); at += 2)
                eight.planes[i].push_back(std::uint8_t((from[at] | from[at + 1] << 8) >> drop));
            eight.picture.planes[i] = eight.planes[i].data();
            eight.picture.strides[i] = deep.picture.strides[i] / 2;
        }
        const struct {
            QRect source;
            QSize out;
        } views[] = {{{0, 0, 150, 96}, {81, 49}},   // shrunk to over half
                     {{0, 0, 150, 96}, {37, 23}},   // to less than half
                     {{0, 0, 150, 96}, {100, 64}},  // by 3:2
                     {{10, 6, 40, 30}, {107, 80}},  // a part enlarged
                     {{0, 0, 150, 96}, {150, 96}}}; // not scaled
        for (const MediaGraph::ColorBalance &balance :
             {MediaGraph::ColorBalance{}, MediaGraph::ColorBalance{0, 1.2, 0.4, 0.7}}) {
            FrameConverter converter;
            converter.setBalance(balance);
            for (const auto &[source, out] : views) {
                if (out == source.size() && balance == MediaGraph::ColorBalance{})
                    continue;
                const QImage fromDeep = converter.convert(deep.picture, source, out);
                EXPECT_EQ(fromDeep, converter.convert(eight.picture, source, out))
                    << int(format) << " to " << out.width() << " x " << out.height();
            }
        }
    }
}

// Rows of every length up to a few 16-byte steps, of planes and of UV pairs,
// from bytes that are often 0 or 255; the source ends right after the last row
// read, the output has padding that must stay as it was.
TEST(ThreeToTwo, SimdKernelGivesThePlainKernelsBytes) {
    const threetotwo::RowKernel simd = threetotwo::simdRows();
    if (!simd)
        GTEST_SKIP() << "this processor has no SSSE3";
    std::mt19937 random(32);
    for (int channels : {1, 2}) {
        for (int bytes = 0; bytes <= 100; bytes += 2 * channels) {
            const int srcStride = bytes / 2 * 3 + 5;
            std::vector<std::uint8_t> src(std::size_t(2 * srcStride + bytes / 2 * 3));
            fillWithExtremes(src, random);
            const int dstStride = bytes + 3;
            std::vector<std::uint8_t> plain(std::size_t(2 * dstStride), 0xa5);
            std::vector<std::uint8_t> fast = plain;
            threetotwo::plainRows(src.data(), srcStride, plain.data(), dstStride, bytes, channels);
            simd(src.data(), srcStride, fast.data(), dstStride, bytes, channels);
            EXPECT_EQ(fast, plain) << bytes << " bytes of " << channels << " channels";
        }
    }
}

// The colour controls' row kernels (sixteen and eight pixels a step) give the
// bytes the one-pixel form gives, on rows of every length up to a few steps,
// from bytes that are often 0 or 255, through controls that push colours out
// of range both ways and turn the hue; the source ends at its last byte.
TEST(BalancedColours, RowsGiveTheBytesOfOnePixelAtATime) {
    std::mt19937 random(7);
    for (const MediaGraph::ColorBalance &balance :
         {MediaGraph::ColorBalance{0.3, 1.9, 2, -0.8}, MediaGraph::ColorBalance{-0.4, 0.3, 0, 0}}) {
        const BalancedColours colours = BalancedColours::forYuv(balance, 0.2126, 0.0722, false);
        for (int shift : {0, 1}) {
            for (int width = 1; width <= 70; ++width) {
                const int chroma = (width + shift) >> shift;
                std::vector<std::uint8_t> y(static_cast<std::size_t>(width));
                std::vector<std::uint8_t> u(static_cast<std::size_t>(chroma));
                std::vector<std::uint8_t> v(static_cast<std::size_t>(chroma));
                for (auto *plane : {&y, &u, &v})
                    fillWithExtremes(*plane, random);
                std::vector<std::uint8_t> row(static_cast<std::size_t>(4 * width));
                std::vector<std::uint8_t> pixels(row.size());
                colours.yuvRow(y.data(), u.data(), v.data(), shift, row.data(), width);
                for (int x = 0; x < width; ++x)
                    colours.yuvRow(&y[std::size_t(x)], &u[std::size_t(x >> shift)],
                                   &v[std::size_t(x >> shift)], shift, &pixels[std::size_t(4 * x)],
                                   1);
                EXPECT_EQ(row, pixels) << width << " pixels, chroma shift " << shift;
            }
        }
    }
}

TEST(FrameConverter, ReusesItsImagesOnceNobodyHoldsThem) {
    const Case c{"Pool", Format::I420, Matrix::BT601, false, {256, 16}, bars};
    const Picture picture = makePicture(c);
    FrameConverter converter;
    const QRect whole(0, 0, 64, 16);

    QImage first = converter.convert(picture.picture, whole, {32, 8});
    const uchar *firstBits = first.constBits();
    const QImage second = converter.convert(picture.picture, whole, {32, 8});
    EXPECT_NE(second.constBits(), firstBits) << "a held image is never written";
    EXPECT_EQ(first, second);

    first = QImage();
    const QImage third = converter.convert(picture.picture, whole, {32, 8});
    EXPECT_EQ(third.constBits(), firstBits) << "a released image is reused";
}

TEST(FrameConverter, EmptyInputsGiveNoImage) {
    const Case c{"Empty", Format::I420, Matrix::BT601, false, {256, 16}, bars};
    const Picture picture = makePicture(c);
    FrameConverter converter;
    EXPECT_TRUE(converter.convert(picture.picture, {0, 0, 256, 16}, {}).isNull());
    EXPECT_TRUE(converter.convert(picture.picture, {300, 0, 10, 10}, {10, 10}).isNull())
        << "a part outside the picture";
    EXPECT_TRUE(converter.convert(PlanarPicture{}, {0, 0, 4, 4}, {4, 4}).isNull());
}

} // namespace
