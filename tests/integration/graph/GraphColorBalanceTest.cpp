#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <gst/base/gstbasetransform.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "GraphFixture.h"
#include "video/ColorControl.h"

namespace {

using Balance = MediaGraph::ColorBalance;

// Colour bars: the left seventh is grey (75 % white), the six bars beside it
// yellow, cyan, green, magenta, red and blue; the lower third holds other patches.
struct Picture {
    int greySpread = 0;   // largest R/G/B difference inside the grey bar
    int colourSpread = 0; // largest R/G/B difference inside the coloured bars
    double luma = 0;      // mean luminance of the bars
};

Picture measure(const QImage &frame) {
    Picture p;
    const int bar = frame.width() / 7;
    const int top = frame.height() / 10;
    const int bottom = frame.height() * 6 / 10;
    long long sum = 0;
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const int inBar = x % bar;
            if (inBar < bar / 5 || inBar > bar * 4 / 5)
                continue; // keep clear of the soft edges between bars
            const QRgb px = frame.pixel(x, y);
            const int r = qRed(px), g = qGreen(px), b = qBlue(px);
            const int spread = std::max({r, g, b}) - std::min({r, g, b});
            int &into = x < bar ? p.greySpread : p.colourSpread;
            into = std::max(into, spread);
            sum += (299 * r + 587 * g + 114 * b) / 1000;
            ++count;
        }
    }
    p.luma = count ? double(sum) / count : 0;
    return p;
}

class GraphColorBalance : public GraphFixture {
protected:
    // The paused picture, once the newest frame satisfies `wanted`.
    bool pictureBecomes(const std::function<bool(const Picture &)> &wanted) {
        return waitUntil(
            [&] {
                const QImage frame = mailbox.latest();
                if (frame.isNull())
                    return false;
                last = measure(frame);
                return wanted(last);
            },
            10'000);
    }

    Picture last;
};

TEST(VideoBalanceElement, PassesThroughExactlyAtTheNeutralBalance) {
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    GstElement *balance = gst_element_factory_make("videobalance", nullptr);
    ASSERT_NE(balance, nullptr);
    auto apply = [&](const Balance &b) {
        g_object_set(balance, "brightness", b.brightness, "contrast", b.contrast, "hue", b.hue,
                     "saturation", b.saturation, nullptr);
        return gst_base_transform_is_passthrough(GST_BASE_TRANSFORM(balance)) != FALSE;
    };
    ColorControl::Values moved;
    moved.saturation = 0;
    EXPECT_TRUE(apply(ColorControl::balanceOf({})));
    EXPECT_FALSE(apply(ColorControl::balanceOf(moved)));
    EXPECT_TRUE(apply(ColorControl::balanceOf({}))) << "back to neutral costs nothing again";
    gst_object_unref(balance);
}

TEST_F(GraphColorBalance, ThePausedPictureTakesEveryChangeAndGreyStaysGrey) {
    ASSERT_TRUE(graph.renderFile(media(QStringLiteral("clip-mjpeg.avi"))));
    graph.setPositions(kSecond);
    graph.pause();
    ASSERT_TRUE(pictureBecomes([](const Picture &p) { return p.colourSpread > 150; }))
        << "no coloured picture to start from";
    EXPECT_LT(last.greySpread, 12);
    const double neutralLuma = last.luma;

    Balance grey;
    grey.saturation = 0;
    graph.setColorBalance(grey);
    EXPECT_TRUE(pictureBecomes([](const Picture &p) { return p.colourSpread < 12; }))
        << "saturation 0 leaves colour: largest spread " << last.colourSpread;
    EXPECT_LT(last.greySpread, 12);

    Balance brighter;
    brighter.brightness = 0.25;
    graph.setColorBalance(brighter);
    EXPECT_TRUE(pictureBecomes([&](const Picture &p) { return p.luma > neutralLuma + 25; }))
        << "brightness up: mean luminance " << last.luma << " from " << neutralLuma;

    Balance turned;
    turned.hue = 0.5;
    graph.setColorBalance(turned);
    EXPECT_TRUE(pictureBecomes([&](const Picture &p) {
        return p.colourSpread > 150 && std::abs(p.luma - neutralLuma) < 8;
    }));
    EXPECT_LT(last.greySpread, 12) << "a turn of the hue coloured the grey bar";

    graph.setColorBalance(Balance{});
    EXPECT_TRUE(pictureBecomes([&](const Picture &p) {
        return p.colourSpread > 150 && std::abs(p.luma - neutralLuma) < 2;
    }));
    RefTime at = -1;
    ASSERT_TRUE(graph.currentPosition(at));
    EXPECT_EQ(at, kSecond) << "showing the picture again moved the position";
    EXPECT_EQ(graph.state(), MediaGraph::Paused);
}

TEST_F(GraphColorBalance, PlaybackRunsThroughTheBalanceAndTheNextFileKeepsIt) {
    Balance grey;
    grey.saturation = 0;
    graph.setColorBalance(grey);
    for (const char *file : {"clip-mjpeg.avi", "clip-mpeg4.avi"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(graph.renderFile(media(QLatin1String(file))));
        graph.run();
        EXPECT_TRUE(pictureBecomes([](const Picture &p) { return p.luma > 50; }));
        EXPECT_LT(last.colourSpread, 12);
        ASSERT_TRUE(waitUntil([this] { return position() > kSecond / 2; }));
        EXPECT_EQ(completions, 0);
        graph.clear();
    }
}

} // namespace
