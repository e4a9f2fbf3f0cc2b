/*
 * Checks the colour controls in two ways: the arithmetic against GStreamer's videobalance, and the
 * effect on pictures a real graph delivers. For the first, a generated picture goes through
 * videobalance and a neutral conversion, and separately through one conversion that applies the
 * balance itself; the two images are compared pixel by pixel. For the second, the tests set a
 * balance and poll the mailbox until a frame, reduced to a few figures by measure(), shows the
 * change. The figures of the frame measured last stay in `last` for later checks and failure
 * messages.
 */
#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "GraphFixture.h"
#include "gst/GstVideoFrames.h"
#include "video/FrameConverter.h"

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
    // For a frame of 320 by 240 a bar is 45 pixels wide, of which columns 9 to 36 count, in rows
    // 24 to 143. The five columns left over at the right have inBar 0 to 4 and drop out with the
    // edges.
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
            // Zero for a pure grey, and larger the stronger the colour. Only the maximum is kept,
            // so a single tinted pixel in the grey bar shows.
            const int spread = std::max({r, g, b}) - std::min({r, g, b});
            int &into = x < bar ? p.greySpread : p.colourSpread;
            into = std::max(into, spread);
            // Integer luma with weights that add up to 1000, the fraction dropped: pure red at 255
            // counts as 76.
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
                // Null as long as no frame has arrived, which counts as not yet there. `last` is
                // rewritten at each later poll, so after a timeout it tells how far the picture
                // got.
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

// GStreamer's videobalance, which used to apply the colour controls as an
// element of its own, on one picture of `info`; null when it fails.
GstSample *throughVideoBalance(const GstVideoInfo &info, GstBuffer *buffer, const Balance &b) {
    // Not synchronising to the clock lets the single picture, which carries no timestamp, come
    // straight out. The caller owns the returned sample.
    GstElement *pipeline = gst_parse_launch(
        "appsrc name=src format=time ! videobalance name=balance ! appsink name=sink sync=false",
        nullptr);
    if (!pipeline)
        return nullptr;
    GstElement *src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement *balance = gst_bin_get_by_name(GST_BIN(pipeline), "balance");
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstCaps *caps = gst_video_info_to_caps(&info);
    // appsrc has to know the format before the buffer arrives, because raw bytes do not describe
    // themselves.
    g_object_set(src, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(balance, "brightness", b.brightness, "contrast", b.contrast, "hue", b.hue,
                 "saturation", b.saturation, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // The push takes over a reference, so one is added; the caller uses the same buffer again for
    // the next balance.
    gst_app_src_push_buffer(GST_APP_SRC(src), gst_buffer_ref(buffer));
    gst_app_src_end_of_stream(GST_APP_SRC(src));
    // Null if nothing comes out within ten seconds or the stream ends without a picture.
    GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
    // An element has to be in the NULL state before its last reference goes. The three lookups by
    // name each returned a reference, released here along with the pipeline's; the sample keeps
    // its own buffer alive.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    for (GstElement *element : {src, balance, sink, pipeline})
        gst_object_unref(element);
    return sample;
}

// The picture in `buffer` converted at its own size through `balance`.
QImage converted(const GstVideoInfo &info, GstBuffer *buffer, const Balance &balance) {
    // Source and target size are equal, so no scaling mixes neighbouring pixels and the results
    // can be compared one by one.
    return gstvideo::convertWhole(info, buffer, balance, QSize(info.width, info.height));
}

// Largest difference of any channel at any pixel.
int largestDifference(const QImage &a, const QImage &b) {
    // Walks the size of the first image, so both must be equally large; the test asserts that
    // before it calls.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// A picture of varied colours that no balance below pushes out of range before
// it becomes RGB (videobalance clamps Y'CbCr there, the conversion does not):
// luma 40..200, chroma within 48 of grey; RGB pixels of every level.
GstBuffer *variedPicture(const GstVideoInfo &info) {
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    GstVideoFrame frame;
    gst_video_frame_map(&frame, &info, buffer, GST_MAP_WRITE);
    // Scatters neighbouring pixels over 0 to 255 by keeping the top eight bits of a 32-bit
    // product. It depends only on position and plane, so a failure repeats with the same picture.
    const auto hash = [](int x, int y, unsigned salt) {
        return (unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ salt) * 2654435761u >> 24;
    };
    for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
        auto *data = static_cast<guint8 *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
        const int height = GST_VIDEO_FRAME_COMP_HEIGHT(&frame, plane);
        // Bytes in a row without its padding. In the 203 pixel wide NV12 picture the chroma plane
        // has 102 samples of two interleaved bytes, so 204 are filled.
        const int bytes =
            GST_VIDEO_FRAME_COMP_WIDTH(&frame, plane) * GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, plane);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < bytes; ++x) {
                const unsigned h = hash(x, y, plane * 977u);
                // With h from 0 to 255, luma spans 40 to 200. Chroma spans 80 to 176, 48 either
                // side of 128, and RGB bytes take that same range.
                data[y * stride + x] = guint8(GST_VIDEO_INFO_IS_RGB(&info) ? 80 + h * 96 / 255
                                              : plane == 0                 ? 40 + h * 160 / 255
                                                                           : 80 + h * 96 / 255);
            }
    }
    gst_video_frame_unmap(&frame);
    return buffer;
}

TEST(BalanceInTheConversion, ColoursStayWithinTwoLevelsOfVideoBalance) {
    // This test has no fixture that would have initialised GStreamer.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    struct Kind {
        const char *name;
        GstVideoFormat format;
        const char *colorimetry;
        // videobalance takes RGB pixels to Y'CbCr and back in whole levels,
        // dropping fractions: its own result wanders up to 4 levels from the exact one.
        int tolerance = 2;
    };
    // Odd widths leave a tail beside the eight-pixel steps.
    const Kind pictures[] = {{"I420 BT.601", GST_VIDEO_FORMAT_I420, "bt601"},
                             {"I420 BT.709", GST_VIDEO_FORMAT_I420, "bt709"},
                             {"I420 full-range BT.601", GST_VIDEO_FORMAT_I420, "1:4:0:0"},
                             {"NV12 BT.709", GST_VIDEO_FORMAT_NV12, "bt709"},
                             {"NV21 BT.601", GST_VIDEO_FORMAT_NV21, "bt601"},
                             {"Y444 BT.709", GST_VIDEO_FORMAT_Y444, "bt709"},
                             {"BGRx", GST_VIDEO_FORMAT_BGRx, "sRGB", 4}};
    // A row moves one control away from its neutral value, or more than one together as in the
    // last.
    const Balance balances[] = {{0.2, 1, 0, 1},    {-0.15, 1, 0, 1}, {0, 1.3, 0, 1},
                                {-0.1, 0.6, 0, 1}, {0, 1, 0, 1.5},   {0, 1, 0, 0},
                                {0, 1, 0.3, 1},    {0, 1, -1, 1},    {0.05, 1.1, -0.6, 0.8}};
    for (const Kind &p : pictures) {
        SCOPED_TRACE(p.name);
        GstVideoInfo info;
        // 203 is 25 steps of eight and a tail of three. The format has to be set before the
        // colorimetry, since setting it fills the whole structure with defaults.
        gst_video_info_set_format(&info, p.format, 203, 46);
        ASSERT_TRUE(gst_video_colorimetry_from_string(&info.colorimetry, p.colorimetry));
        GstBuffer *buffer = variedPicture(info);
        for (const Balance &b : balances) {
            SCOPED_TRACE(testing::Message()
                         << "brightness " << b.brightness << " contrast " << b.contrast << " hue "
                         << b.hue << " saturation " << b.saturation);
            GstSample *reference = throughVideoBalance(info, buffer, b);
            ASSERT_NE(reference, nullptr);
            // videobalance keeps format and size, so `info` describes its output too. Both sides
            // use the same converter, which leaves the balance as the difference. The image is
            // made before the sample, and with it the buffer, is released.
            const QImage before = converted(info, gst_sample_get_buffer(reference), Balance{});
            gst_sample_unref(reference);
            const QImage now = converted(info, buffer, b);
            ASSERT_FALSE(now.isNull());
            ASSERT_EQ(now.size(), before.size());
            EXPECT_LE(largestDifference(now, before), p.tolerance);
        }
        gst_buffer_unref(buffer);
    }
}

TEST_F(GraphColorBalance, ThePausedPictureTakesEveryChangeAndGreyStaysGrey) {
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("clip-mjpeg.avi"))));
    graph.setPositions(Second);
    // While paused no new frames come from playback, so each balance change below has to bring the
    // picture out again by itself.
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

    // Built from a neutral balance, not from the grey one: setting it replaces all controls, so
    // the saturation returns as well.
    Balance brighter;
    brighter.brightness = 0.25;
    graph.setColorBalance(brighter);
    EXPECT_TRUE(pictureBecomes([&](const Picture &p) { return p.luma > neutralLuma + 25; }))
        << "brightness up: mean luminance " << last.luma << " from " << neutralLuma;

    Balance turned;
    turned.hue = 0.5;
    graph.setColorBalance(turned);
    // A turned hue moves colours around grey but keeps their luma. The luma bound also rejects a
    // leftover brightened picture, which lay more than 25 above neutral.
    EXPECT_TRUE(pictureBecomes([&](const Picture &p) {
        return p.colourSpread > 150 && std::abs(p.luma - neutralLuma) < 8;
    }));
    // Grey has no chroma to turn, so it must stay grey at any hue.
    EXPECT_LT(last.greySpread, 12) << "a turn of the hue coloured the grey bar";

    graph.setColorBalance(Balance{});
    EXPECT_TRUE(pictureBecomes([&](const Picture &p) {
        return p.colourSpread > 150 && std::abs(p.luma - neutralLuma) < 2;
    }));
    RefTime at = -1;
    ASSERT_TRUE(graph.currentPosition(at));
    // Compared exactly: showing the frame again must not shift the position by even a frame.
    EXPECT_EQ(at, Second) << "showing the picture again moved the position";
    EXPECT_EQ(graph.state(), MediaGraph::Paused);
}

TEST_F(GraphColorBalance, PlaybackRunsThroughTheBalanceAndTheNextFileKeepsIt) {
    Balance grey;
    grey.saturation = 0;
    // Set before anything is rendered, and not set again in the loop, so both files have to take
    // it from the graph.
    graph.setColorBalance(grey);
    for (const char *file : {"clip-mjpeg.avi", "clip-mpeg4.avi"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(renderAndWait(graph, media(QLatin1String(file))));
        graph.run();
        // A black picture would have no colour spread either; asking for some brightness first
        // makes sure the check below sees real bars.
        EXPECT_TRUE(pictureBecomes([](const Picture &p) { return p.luma > 50; }));
        EXPECT_LT(last.colourSpread, 12);
        ASSERT_TRUE(waitUntil([this] { return position() > Second / 2; }));
        EXPECT_EQ(completions, 0);
        graph.clear();
    }
}

} // namespace
