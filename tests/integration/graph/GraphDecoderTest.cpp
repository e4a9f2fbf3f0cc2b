// The player's own H.264 and HEVC decoder against GStreamer's libav decoders:
// the same pictures, times, flags and formats, whether downstream reads plane
// layouts (the pictures then go out uncopied) or takes the default layout.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <QString>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include "GraphFixture.h"
#include "gst/GstVideoFrames.h"
#include "gst/elements/GstElements.h"

namespace {

// One picture as a decoder gave it, its planes' visible bytes hashed.
struct Decoded {
    GstClockTime pts = GST_CLOCK_TIME_NONE;
    bool interlaced = false;
    bool topFieldFirst = false;
    GstVideoFormat format = GST_VIDEO_FORMAT_UNKNOWN;
    int width = 0;
    int height = 0;
    GstVideoColorMatrix matrix = GST_VIDEO_COLOR_MATRIX_UNKNOWN;
    GstVideoColorRange range = GST_VIDEO_COLOR_RANGE_UNKNOWN;
    std::uint64_t hash = 0;
    // Each plane in a read-only memory of its own: the decoder's, not a copy.
    bool decodersOwn = false;

    // decodersOwn stays out of the comparison on purpose: whose memory the planes lie in may
    // differ from decoder to decoder, while the pictures must not. The test checks it separately,
    // and only where layouts are read.
    bool operator==(const Decoded &o) const {
        return pts == o.pts && interlaced == o.interlaced && topFieldFirst == o.topFieldFirst &&
               format == o.format && width == o.width && height == o.height && matrix == o.matrix &&
               range == o.range && hash == o.hash;
    }
};

// GoogleTest prints a picture with this when a comparison fails, so a mismatch shows its fields
// instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Decoded &d) {
    return out << "{pts " << d.pts << ", interlaced " << d.interlaced << '/' << d.topFieldFirst
               << ", " << gst_video_format_to_string(d.format) << ' ' << d.width << 'x' << d.height
               << ", matrix " << d.matrix << ", range " << d.range << ", hash " << d.hash << '}';
}

// Caps that do not parse give a default Decoded, with no time and unknown format. A buffer that
// cannot be mapped keeps the fields read so far but has hash 0.
Decoded describe(GstSample *sample) {
    Decoded decoded;
    GstVideoInfo info;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return decoded;
    decoded.pts = GST_BUFFER_PTS(buffer);
    decoded.interlaced = GST_BUFFER_FLAG_IS_SET(buffer, GST_VIDEO_BUFFER_FLAG_INTERLACED);
    decoded.topFieldFirst = GST_BUFFER_FLAG_IS_SET(buffer, GST_VIDEO_BUFFER_FLAG_TFF);
    decoded.format = GST_VIDEO_INFO_FORMAT(&info);
    decoded.width = GST_VIDEO_INFO_WIDTH(&info);
    decoded.height = GST_VIDEO_INFO_HEIGHT(&info);
    decoded.matrix = info.colorimetry.matrix;
    decoded.range = info.colorimetry.range;
    // The count comes first, one memory for each plane: three for planar I420, two for NV12. The
    // loop then takes the claim back if one of those memories is writable.
    decoded.decodersOwn = gst_buffer_n_memory(buffer) == GST_VIDEO_INFO_N_PLANES(&info);
    for (guint i = 0; i < gst_buffer_n_memory(buffer); ++i)
        decoded.decodersOwn =
            decoded.decodersOwn && GST_MEMORY_IS_READONLY(gst_buffer_peek_memory(buffer, i));
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return decoded;
    // A 64-bit FNV-1a hash runs on through the planes in order, so a changed byte or two swapped
    // rows give another value.
    std::uint64_t hash = 14695981039346656037ull;
    for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
        gint components[GST_VIDEO_MAX_COMPONENTS];
        // A plane may carry more than one component, so its size is taken from the first one it
        // holds. In NV12 the second plane interleaves U and V: for a picture 64 wide, 32 samples
        // at a pixel stride of 2 make 64 bytes a row.
        gst_video_format_info_component(info.finfo, plane, components);
        const int first = components[0];
        const int bytes =
            GST_VIDEO_FRAME_COMP_WIDTH(&frame, first) * GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, first);
        const auto *data = static_cast<const guint8 *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
        // Rows are stepped by the stride, but only the visible bytes go into the hash. Padding at
        // the end of a row may differ between two decoders that give the same picture.
        for (int y = 0; y < GST_VIDEO_FRAME_COMP_HEIGHT(&frame, first); ++y)
            for (int x = 0; x < bytes; ++x)
                hash = (hash ^ data[y * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane) + x]) *
                       1099511628211ull;
    }
    gst_video_frame_unmap(&frame);
    decoded.hash = hash;
    return decoded;
}

// Adds the plane layout answer to allocation queries and leaves other queries alone. Returning OK
// lets the query travel on to the sink as usual.
GstPadProbeReturn readPlaneLayouts(GstPad *, GstPadProbeInfo *info, gpointer) {
    GstQuery *query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) == GST_QUERY_ALLOCATION)
        gstvideo::readPlaneLayouts(query);
    return GST_PAD_PROBE_OK;
}

// Every picture of `file` through the element `decoder`. With `readsLayouts`,
// the sink says it reads plane layouts, as the player's frame sink does.
std::vector<Decoded> decodeAll(const QString &file, const char *decoder, bool readsLayouts) {
    // The quotes keep a path with spaces in one piece. parsebin finds the demuxer and parser, so
    // the decoder named here is the one used, and sync=false takes pictures as fast as they are
    // decoded.
    const QByteArray description = QStringLiteral("filesrc location=\"%1\" ! parsebin ! %2 ! "
                                                  "appsink name=sink sync=false")
                                       .arg(file, QLatin1String(decoder))
                                       .toUtf8();
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    // The parser can set an error and still return a pipeline, so the error is freed either way;
    // clearing a null one does nothing.
    g_clear_error(&error);
    std::vector<Decoded> pictures;
    if (!pipeline)
        return pictures;
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    if (readsLayouts) {
        GstPad *pad = gst_element_get_static_pad(sink, "sink");
        // The probe has to be in place before the pipeline starts, because the decoder asks about
        // allocation while it negotiates its output format.
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, &readPlaneLayouts, nullptr,
                          nullptr);
        gst_object_unref(pad);
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // A null sample means either the end of the stream or 10 seconds without a picture. The
    // end-of-stream check after the loop tells the two apart.
    while (GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        pictures.push_back(describe(sample));
        gst_sample_unref(sample);
    }
    if (!gst_app_sink_is_eos(GST_APP_SINK(sink)))
        pictures.clear(); // stopped short: an error or a stall
    // An element must be back in the NULL state before its last reference goes. The sink has a
    // reference of its own from the lookup by name, released apart from the pipeline's.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return pictures;
}

struct Clip {
    const char *file;
    const char *reference; // GStreamer's decoder for it
};

class DecoderTest : public ::testing::TestWithParam<Clip> {
protected:
    // Runs once before the first clip. GStreamer must be initialised before elements are
    // registered, and they must be registered before a pipeline description can name them.
    static void SetUpTestSuite() {
        gst_init(nullptr, nullptr);
        gstelements::registerAll();
    }
};

// Decodes each clip three times: by the reference decoder, then by the player's with and without
// plane layouts read downstream. Both of the player's lists must equal the reference picture for
// picture, in number and order too.
TEST_P(DecoderTest, GivesWhatGStreamersDecoderGives) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("QIMS_MEDIA_DIR"));
    const QString file =
        qEnvironmentVariable("QIMS_MEDIA_DIR") + QLatin1Char('/') + QLatin1String(GetParam().file);
    const std::vector<Decoded> reference = decodeAll(file, GetParam().reference, false);
    // decodeAll returns an empty list on failure, and two empty lists are equal. Without this
    // check a clip that neither decoder can play would pass.
    ASSERT_FALSE(reference.empty());

    const std::vector<Decoded> inPlace = decodeAll(file, "qimsavvideodec", true);
    EXPECT_EQ(inPlace, reference);
    // Equal pictures alone would not show that copying was avoided, so each one must also lie in
    // the decoder's own memory.
    for (const Decoded &picture : inPlace)
        EXPECT_TRUE(picture.decodersOwn) << picture;
    EXPECT_EQ(decodeAll(file, "qimsavvideodec", false), reference);
}

// The last argument names each case after its file, counted.mp4 becoming counted_mp4, since a test
// name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Clips, DecoderTest,
    ::testing::Values(Clip{"counted.mp4", "avdec_h264"},         // B-pictures, reordered
                      Clip{"rgb10-h264.mkv", "avdec_h264"},      // 10-bit
                      Clip{"interlaced-h264.mkv", "avdec_h264"}, // field-coded
                      Clip{"clip-h265.avi", "avdec_h265"},       // start codes
                      Clip{"rgb10-hevc-full.mkv", "avdec_h265"}, // 10-bit, full range
                      Clip{"rgb10-odd.mkv", "avdec_h265"}),      // odd size
    [](const ::testing::TestParamInfo<Clip> &clip) { return testNameOf(clip.param.file); });

} // namespace
