#include "video/VideoGeometry.h"

#include <QRect>
#include <gtest/gtest.h>

using VideoGeometry::Placement;

namespace {

struct ZoomCase {
    QSize video;
    int zoom;
    QRect expected;
};

class ZoomSourceRect : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomSourceRect, KeepsTheCentreCutToWholePixels) {
    EXPECT_EQ(VideoGeometry::zoomSourceRect(GetParam().video, GetParam().zoom),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZoomSourceRect,
    ::testing::Values(ZoomCase{{320, 240}, 0, {0, 0, 320, 240}},
                      // 320 - 32 = 288, 240 - 24 = 216, offsets 16 and 12.
                      ZoomCase{{320, 240}, 10, {16, 12, 288, 216}},
                      // 99 % of 320 is 316.8, cut to 316: 4 left; 237.6 cut to 237: 3 left.
                      ZoomCase{{320, 240}, 99, {158, 118, 4, 3}},
                      // Odd sizes: 2 % of 641 is 12.82 -> 12, width 629, offset 6;
                      // 2 % of 361 is 7.22 -> 7, height 354, offset 3.
                      ZoomCase{{641, 361}, 2, {6, 3, 629, 354}},
                      ZoomCase{{641, 361}, 99, {317, 178, 7, 4}},
                      // A one-pixel picture keeps its pixel at any zoom.
                      ZoomCase{{1, 1}, 99, {0, 0, 1, 1}}, ZoomCase{{}, 50, {}}));

struct PlaceCase {
    QSize area;
    QRect source;
    int mode;
    Placement expected;
};

class Place : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Place, PutsThePictureWhereTheModeSays) {
    const PlaceCase &c = GetParam();
    EXPECT_EQ(VideoGeometry::place(c.area, c.source, c.mode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Place,
    ::testing::Values(
        // Letter box: 4:3 in a wide window gets bars left and right.
        PlaceCase{
            {848, 390}, {0, 0, 320, 240}, rmLetterBox, {{0, 0, 320, 240}, {164, 0, 520, 390}}},
        // 16:9 in a tall window: bars above and below; 641 * 9 / 16 = 360.56 -> 361.
        PlaceCase{
            {641, 480}, {0, 0, 1280, 720}, rmLetterBox, {{0, 0, 1280, 720}, {0, 59, 641, 361}}},
        // Same aspect fills exactly.
        PlaceCase{{640, 480}, {0, 0, 320, 240}, rmLetterBox, {{0, 0, 320, 240}, {0, 0, 640, 480}}},
        // Odd window, odd picture: 333 * 101 / 77 = 436.79 -> 437 > 401, so width-bound:
        // height 401 * 77 / 101 = 305.7 -> 306, top (333 - 306) / 2 = 13.
        PlaceCase{{401, 333}, {0, 0, 101, 77}, rmLetterBox, {{0, 0, 101, 77}, {0, 13, 401, 306}}},
        // Crop keeps the aspect by narrowing the source: 4:3 in 848 x 390 keeps the
        // full width and 320 * 390 / 848 = 147.2 -> 147 rows, centred at (240 - 147) / 2.
        PlaceCase{{848, 390}, {0, 0, 320, 240}, rmCrop, {{0, 46, 320, 147}, {0, 0, 848, 390}}},
        // Crop of a zoomed source stays inside it: 216 * 300 / 600 = 108 columns.
        PlaceCase{{300, 600}, {16, 12, 288, 216}, rmCrop, {{106, 12, 108, 216}, {0, 0, 300, 600}}},
        // Stretch fills whatever the aspect.
        PlaceCase{{848, 390}, {0, 0, 320, 240}, rmStretched, {{0, 0, 320, 240}, {0, 0, 848, 390}}},
        // Nothing to show in an empty window.
        PlaceCase{{0, 0}, {0, 0, 320, 240}, rmLetterBox, {{0, 0, 320, 240}, {}}}));

} // namespace
