#include "video/OverlayBlend.h"

#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct ShownCase {
    QSize display;
    QRect source;
    QSize size;
    QSize whole;
};

void PrintTo(const ShownCase &c, std::ostream *os) {
    *os << c.display.width() << "x" << c.display.height() << " to " << c.size.width() << "x"
        << c.size.height();
}

class WholeShownSize : public ::testing::TestWithParam<ShownCase> {};

TEST_P(WholeShownSize, IsThePictureAtTheViewsScale) {
    const ShownCase c = GetParam();
    EXPECT_EQ(wholeShownSize(c.display, c.source, c.size), c.whole);
}

INSTANTIATE_TEST_SUITE_P(Views, WholeShownSize,
                         ::testing::Values(
                             // No view yet: the picture's own size.
                             ShownCase{{320, 240}, {}, {}, {320, 240}},
                             // The whole picture in a window, full screen.
                             ShownCase{{320, 240}, {}, {960, 720}, {960, 720}},
                             ShownCase{{1280, 720}, {}, {1920, 1080}, {1920, 1080}},
                             // A zoomed or cropped part: the whole picture is larger than the view.
                             ShownCase{{320, 240}, {80, 60, 160, 120}, {960, 720}, {1920, 1440}},
                             // A deep zoom stays within 4096 pixels, keeping the shape.
                             ShownCase{
                                 {1920, 1080}, {864, 486, 192, 108}, {1920, 1080}, {4096, 2304}},
                             // Nothing known about the picture.
                             ShownCase{{}, {}, {960, 720}, {}}));

constexpr QRgb kGrey = 0xff404040;

// B G R A bytes of `pixel` (0xAARRGGBB), as premultiplied pictures lie in memory.
void put(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t pixel) {
    for (int i = 0; i < 4; ++i)
        bytes[at * 4 + i] = static_cast<std::uint8_t>(pixel >> (8 * i));
}

// A frame showing the part (10, 0, 50 x 25) of a picture at twice its size.
class Blend : public ::testing::Test {
protected:
    Blend() : frame(100, 50, QImage::Format_RGB32) { frame.fill(kGrey); }

    QImage frame;
    const QRect source{10, 0, 50, 25};
    OverlayBlender blender;
};

// A 20 x 10 overlay, transparent on the left and opaque white on the right,
// drawn for twice the picture's size: it lands 1:1, in the frame's pixels.
TEST_F(Blend, PlacesTheOverlayScaledWithTheShownPart) {
    std::vector<std::uint8_t> pixels(20 * 10 * 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            put(pixels, y * 20 + x, x < 10 ? 0x00000000 : 0xffffffff);
    const OverlayPicture overlay{pixels.data(), 20 * 4, {20, 10}, QRectF(20, 10, 10, 5)};
    blender.blend(frame, source, {&overlay, 1});
    // (20 - 10) x 2 = 20 .. 40 across, 20 .. 30 down.
    EXPECT_EQ(frame.pixel(25, 25), kGrey);
    EXPECT_EQ(frame.pixel(30, 20), 0xffffffff);
    EXPECT_EQ(frame.pixel(39, 29), 0xffffffff);
    EXPECT_EQ(frame.pixel(40, 25), kGrey);
    EXPECT_EQ(frame.pixel(35, 30), kGrey);
    EXPECT_EQ(frame.pixel(35, 19), kGrey);
}

// Half-covering ink over the picture, and an overlay that reaches past the
// frame's edge (the zoom cut it): only the part inside is touched.
TEST_F(Blend, MixesPremultipliedInkAndClipsToTheFrame) {
    std::vector<std::uint8_t> pixels(4 * 4 * 4);
    for (int i = 0; i < 16; ++i)
        put(pixels, i, 0x80808080); // white at half cover, premultiplied
    const OverlayPicture overlay{pixels.data(), 4 * 4, {4, 4}, QRectF(55, 20, 10, 10)};
    blender.blend(frame, source, {&overlay, 1});
    // Lands at 90 .. 110 across, 40 .. 60 down; scaled up from 4 x 4.
    const QRgb mixed = frame.pixel(95, 45);
    EXPECT_NEAR(qRed(mixed), 0x80 + 0x40 / 2, 2);
    EXPECT_EQ(qAlpha(mixed), 255);
    EXPECT_EQ(frame.pixel(89, 45), kGrey);
    EXPECT_EQ(frame.pixel(95, 39), kGrey);
}

} // namespace
