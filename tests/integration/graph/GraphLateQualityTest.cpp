// The frame sink's quality events: only lateness, and the first on-time event
// after it, travel upstream; on time, none.
#include <mutex>
#include <vector>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "gst/watches/GstLateQuality.h"

namespace {

// The lateness of every quality event that reaches `pad` from downstream.
struct QualitySeen {
    std::mutex mutex;
    std::vector<GstClockTimeDiff> lateness;

    static GstPadProbeReturn note(GstPad *, GstPadProbeInfo *info, gpointer self) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_QOS) {
            GstClockTimeDiff diff = 0;
            gst_event_parse_qos(event, nullptr, nullptr, &diff, nullptr);
            auto *seen = static_cast<QualitySeen *>(self);
            std::lock_guard lock(seen->mutex);
            seen->lateness.push_back(diff);
        }
        return GST_PAD_PROBE_OK;
    }
};

TEST(LateQuality, OnlyLatenessAndItsEndTravelUpstream) {
    gst_init(nullptr, nullptr);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(
        "videotestsrc name=source ! video/x-raw,width=64,height=48,framerate=50/1 ! "
        "identity name=slow ! fakesink name=sink sync=true qos=true",
        &error);
    ASSERT_NE(pipeline, nullptr) << (error ? error->message : "");
    GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    GstElement *slow = gst_bin_get_by_name(GST_BIN(pipeline), "slow");
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    gstwatch::passLateQualityOnly(sink, {});
    QualitySeen seen;
    GstPad *sourcePad = gst_element_get_static_pad(source, "src");
    gst_pad_add_probe(sourcePad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &QualitySeen::note, &seen,
                      nullptr);

    // Late (40 ms a picture at 50 a second), then on time again.
    g_object_set(slow, "sleep-time", 40'000u, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    g_usleep(600'000);
    g_object_set(slow, "sleep-time", 0u, nullptr);
    g_usleep(1'000'000);
    gst_element_set_state(pipeline, GST_STATE_NULL);

    std::lock_guard lock(seen.mutex);
    int late = 0;
    for (std::size_t i = 0; i < seen.lateness.size(); ++i) {
        if (seen.lateness[i] > 0) {
            ++late;
            continue;
        }
        // An on-time event comes up only to end a run of late ones.
        EXPECT_TRUE(i > 0 && seen.lateness[i - 1] > 0)
            << "event " << i << " of " << seen.lateness.size();
    }
    EXPECT_GT(late, 0) << "no late event came up";

    for (GstPad *pad : {sinkPad, sourcePad})
        gst_object_unref(pad);
    for (GstElement *element : {source, slow, sink, pipeline})
        gst_object_unref(element);
}

} // namespace
