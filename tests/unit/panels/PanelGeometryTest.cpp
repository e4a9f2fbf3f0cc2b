/*
 * Checks the pure arithmetic behind the panels with tables of sizes and expected results: the top
 * left corner of a panel on a video rectangle, and the rounded rectangle of its border.
 */
#include "panels/PanelGeometry.h"

#include <gtest/gtest.h>

namespace {

using PanelGeometry::Placement;

// Each size is halved and rounded down before subtracting: a panel 165 wide on a video 640 wide
// lies at 320 - 82 = 238, where (640 - 165) / 2 would give 237. Results are not clamped, so they
// may be negative.
TEST(PanelGeometry, PlacesPanelsOnTheVideoWindowHalvingEachSizeSeparately) {
    const struct {
        const char *what;
        Placement placement;
        QRect video;
        QSize panel;
        QPoint expected;
    } cases[] = {
        {"goto panel centred", Placement::Centred, {100, 50, 640, 480}, {164, 112}, {338, 234}},
        {"playlist flush right", Placement::RightEdge, {100, 50, 640, 480}, {412, 378}, {328, 101}},
        {"odd video width", Placement::Centred, {100, 50, 641, 481}, {164, 112}, {338, 234}},
        {"odd panel size", Placement::Centred, {0, 0, 640, 480}, {165, 113}, {238, 184}},
        {"odd sizes, right edge", Placement::RightEdge, {0, 0, 641, 481}, {413, 379}, {228, 51}},
        {"panel wider than the video",
         Placement::Centred,
         {100, 50, 100, 60},
         {164, 112},
         {68, 24}},
        {"video partly off screen",
         Placement::Centred,
         {-300, -200, 640, 480},
         {164, 112},
         {-62, -16}},
        {"playlist on a narrow video",
         Placement::RightEdge,
         {10, 10, 200, 100},
         {412, 378},
         {-202, -129}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PanelGeometry::panelTopLeft(c.placement, c.video, c.panel), c.expected) << c.what;
}

// QRect's second point is inclusive, so a client of 164 by 112 gives a rectangle of 162 by 110.
// The diameter is a quarter of the shorter side, rounded down: 110 / 4 = 27.
TEST(PanelGeometry, BorderIsInsetByHalfThePenWithQuarterCorners) {
    const struct {
        QSize client;
        QRect rect;
        int diameter;
    } cases[] = {
        {{412, 378}, QRect(QPoint(1, 1), QPoint(410, 376)), 94},
        {{164, 112}, QRect(QPoint(1, 1), QPoint(162, 110)), 27},
        {{166, 226}, QRect(QPoint(1, 1), QPoint(164, 224)), 41},
        {{318, 292}, QRect(QPoint(1, 1), QPoint(316, 290)), 72},
    };
    for (const auto &c : cases) {
        const PanelGeometry::RoundRect border = PanelGeometry::borderOf(c.client);
        EXPECT_EQ(border.rect, c.rect) << c.client.width() << "x" << c.client.height();
        EXPECT_EQ(border.cornerDiameter, c.diameter)
            << c.client.width() << "x" << c.client.height();
    }
}

} // namespace
