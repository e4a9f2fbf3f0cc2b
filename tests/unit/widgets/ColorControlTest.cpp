/*
 * Tests the path of colour settings from ColorControl, reached through a VideoWindow, to the
 * balance a fake media graph receives. Setters check their range and throw Exception outside it;
 * accepted values are kept, and are written to the graph while it is active and again for each
 * video rendered. A separate table test calls the static balanceOf directly and pins the
 * arithmetic from table units to the graph's balance.
 */
#include "video/ColorControl.h"

#include <functional>

#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "core/Errors.h"
#include "fakes/FakeMediaGraph.h"
#include "widgets/VideoWindow.h"

namespace {

using Balance = MediaGraph::ColorBalance;

class ColorControlTest : public ::testing::Test {
protected:
    ColorControlTest() { video.setFilterGraph(&graph); }

    ColorControl &colors() { return video.colorControl(); }

    // Declared before the window that is given its address: members are destroyed in reverse
    // order, so the graph outlives the window.
    FakeMediaGraph graph;
    VideoWindow video;
};

// One setting with its inclusive limits and start value. The getter and setter are member function
// pointers wrapped in std::function, so one loop can run through all settings.
struct Range {
    const char *name;
    int minimum, maximum, initial;
    std::function<int(const ColorControl &)> get;
    std::function<void(ColorControl &, int)> set;
};

const Range ranges[] = {
    {"Brightness", 0, 10000, 750, &ColorControl::brightness, &ColorControl::setBrightness},
    {"Contrast", 0, 20000, 10000, &ColorControl::contrast, &ColorControl::setContrast},
    {"Hue", -180, 180, 0, &ColorControl::hue, &ColorControl::setHue},
    {"Saturation", 0, 20000, 10000, &ColorControl::saturation, &ColorControl::setSaturation},
    {"Sharpness", 0, 10, 5, &ColorControl::sharpness, &ColorControl::setSharpness},
    {"Gamma", 1, 500, 1, &ColorControl::gamma, &ColorControl::setGamma},
};

TEST_F(ColorControlTest, EachValueTakesItsRangeAndRefusesWhatLiesOutside) {
    graph.setActive(true);
    for (const Range &r : ranges) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.get(colors()), r.initial);
        r.set(colors(), r.minimum);
        EXPECT_EQ(r.get(colors()), r.minimum);
        r.set(colors(), r.maximum);
        EXPECT_EQ(r.get(colors()), r.maximum);
        // Taken after the last accepted value, so that a refused one can be shown to cause no
        // write.
        const auto written = graph.balanceWrites().size();
        EXPECT_THROW(r.set(colors(), r.minimum - 1), Exception);
        EXPECT_THROW(r.set(colors(), r.maximum + 1), Exception);
        EXPECT_EQ(r.get(colors()), r.maximum) << "a refused value changes nothing";
        EXPECT_EQ(graph.balanceWrites().size(), written);
    }
    // Each setting is at its maximum here, so the loop below proves that every one is reset.
    colors().restoreDefaults();
    for (const Range &r : ranges)
        EXPECT_EQ(r.get(colors()), r.initial) << r.name;
    EXPECT_TRUE(colors().colorEnable());
    EXPECT_EQ(graph.colorBalance(), Balance{});
}

TEST_F(ColorControlTest, ValuesReachThePictureWhileTheGraphIsActiveAndEveryNewVideo) {
    colors().setSaturation(0);
    EXPECT_TRUE(graph.balanceWrites().isEmpty()) << "written without an active graph";
    EXPECT_EQ(colors().saturation(), 0) << "but kept";

    graph.setActive(true);
    renderAndWait(graph, QStringLiteral("/a.avi"));
    // Activating the graph and rendering give one write in total. It carries the saturation of 0
    // that was set beforehand; the other parts are neutral.
    EXPECT_EQ(graph.balanceWrites(), QList<Balance>{(Balance{0, 1, 0, 0})});
    // Hue is scaled by 180 degrees: 90 / 180 = 0.5.
    colors().setHue(90);
    EXPECT_EQ(graph.colorBalance(), (Balance{0, 1, 0.5, 0}));

    graph.clear();
    renderAndWait(graph, QStringLiteral("/b.avi"));
    // One write for the first video, one for the hue change and one for the second video.
    EXPECT_EQ(graph.balanceWrites().size(), 3);
    EXPECT_EQ(graph.balanceWrites().last(), (Balance{0, 1, 0.5, 0})) << "the next video keeps them";
}

TEST(ColorControlMapping, TheTableUnitsBecomeTheGraphsBalance) {
    using Values = ColorControl::Values;
    // Values are listed as brightness, contrast, hue, saturation, sharpness, gamma and colour
    // enable. Brightness is neutral at 750, so 10000 gives (10000 - 750) * 0.0219 / 255. Contrast
    // and saturation are divided by 10000, so 20000 gives 2. With colour disabled the saturation
    // becomes 0 whatever its value, here 20000.
    const struct {
        const char *what;
        Values values;
        Balance balance;
    } cases[] = {
        {"neutral is exactly neutral", {}, {0, 1, 0, 1}},
        {"black level 7.5 IRE down",
         {0, 10000, 0, 10000, 5, 1, true},
         {-750 * 0.0219 / 255, 1, 0, 1}},
        {"full brightness", {10000, 10000, 0, 10000, 5, 1, true}, {9250 * 0.0219 / 255, 1, 0, 1}},
        {"no contrast", {750, 0, 0, 10000, 5, 1, true}, {0, 0, 0, 1}},
        {"double contrast", {750, 20000, 0, 10000, 5, 1, true}, {0, 2, 0, 1}},
        {"hue a quarter turn back", {750, 10000, -90, 10000, 5, 1, true}, {0, 1, -0.5, 1}},
        {"hue half a turn", {750, 10000, 180, 10000, 5, 1, true}, {0, 1, 1, 1}},
        {"saturation doubled", {750, 10000, 0, 20000, 5, 1, true}, {0, 1, 0, 2}},
        {"colour off", {750, 10000, 0, 20000, 5, 1, false}, {0, 1, 0, 0}},
        {"sharpness and gamma do nothing", {750, 10000, 0, 10000, 0, 500, true}, {0, 1, 0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Balance b = ColorControl::balanceOf(c.values);
        EXPECT_DOUBLE_EQ(b.brightness, c.balance.brightness);
        EXPECT_DOUBLE_EQ(b.contrast, c.balance.contrast);
        EXPECT_DOUBLE_EQ(b.hue, c.balance.hue);
        EXPECT_DOUBLE_EQ(b.saturation, c.balance.saturation);
    }
    // EXPECT_DOUBLE_EQ above tolerates a few units in the last place; this comparison is the exact
    // one.
    EXPECT_EQ(ColorControl::balanceOf({}), Balance{})
        << "bit for bit, so the filter passes through";
}

} // namespace
