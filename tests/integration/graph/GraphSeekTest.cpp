#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "GraphFixture.h"

namespace {

// An audio sink whose streaming thread the test holds in render, deaf to the
// flush that asks it to let go, as a decoder stuck on a damaged stream is. A
// flushing seek then cannot finish before the test releases the hold; if the
// GUI thread waited for it, the hold would run out instead. The sink counts
// the flushes it sees and keeps the start of the latest segment.
struct HeldSink {
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool hold = false;
    static inline bool holding = false;
    static inline bool ranOut = false;
    static inline int flushes = 0;
    static inline RefTime segmentStart = -1;
    static inline GstBaseSinkClass *parentClass = nullptr;
    static constexpr std::chrono::seconds kLongestHold{5};

    static GstFlowReturn render(GstBaseSink *, GstBuffer *) {
        std::unique_lock lock(mutex);
        if (hold) {
            holding = true;
            changed.notify_all();
            ranOut = !changed.wait_for(lock, kLongestHold, [] { return !hold; });
            holding = false;
        }
        return GST_FLOW_OK;
    }

    static gboolean event(GstBaseSink *sink, GstEvent *event) {
        {
            std::lock_guard lock(mutex);
            if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_START) {
                ++flushes;
            } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
                const GstSegment *segment = nullptr;
                gst_event_parse_segment(event, &segment);
                segmentStart = static_cast<RefTime>(segment->start / kNsPerRefTime);
            }
        }
        return parentClass->event(sink, event);
    }

    static void initClass(gpointer klass, gpointer) {
        parentClass = GST_BASE_SINK_CLASS(g_type_class_peek_parent(klass));
        GstElementClass *element = GST_ELEMENT_CLASS(klass);
        gst_element_class_set_static_metadata(element, "Held sink", "Sink/Audio", "Test sink",
                                              "qimsplayer");
        GstCaps *caps = gst_caps_from_string("audio/x-raw");
        gst_element_class_add_pad_template(
            element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
        gst_caps_unref(caps);
        GST_BASE_SINK_CLASS(klass)->render = &render;
        GST_BASE_SINK_CLASS(klass)->event = &event;
    }

    static void registerOnce() {
        static const bool registered = [] {
            const GType type = g_type_register_static_simple(
                GST_TYPE_BASE_SINK, "QimsHeldSink", sizeof(GstBaseSinkClass), &initClass,
                sizeof(GstBaseSink), nullptr, GTypeFlags{});
            return gst_element_register(nullptr, "qimsheldsink", GST_RANK_NONE, type);
        }();
        ASSERT_TRUE(registered);
    }

    static void setHold(bool on) {
        std::lock_guard lock(mutex);
        hold = on;
        changed.notify_all();
    }

    static void reset() {
        std::lock_guard lock(mutex);
        hold = false;
        ranOut = false;
        flushes = 0;
        segmentStart = -1;
    }

    template <typename Read> static auto read(Read what) {
        std::lock_guard lock(mutex);
        return what();
    }
};

class HeldStream : public GraphFixture {
protected:
    void SetUp() override {
        HeldSink::registerOnce();
        HeldSink::reset();
        saved = qgetenv("QIMS_AUDIO_SINK");
        qputenv("QIMS_AUDIO_SINK", "qimsheldsink");
        GraphFixture::SetUp();
    }

    void TearDown() override {
        HeldSink::setHold(false);
        graph.setActive(false);
        qputenv("QIMS_AUDIO_SINK", saved);
    }

    // Plays the tone until its streaming thread is held in the sink.
    void holdWhilePlaying() {
        ASSERT_TRUE(renderAndWait(graph, media("tone.wav")));
        HeldSink::setHold(true);
        graph.run();
        ASSERT_TRUE(waitUntil([] { return HeldSink::read([] { return HeldSink::holding; }); }));
    }

    // Waits until a seek's flush has reached the held sink: the seek is being sent.
    static bool waitForFlush() {
        return waitUntil([] { return HeldSink::read([] { return HeldSink::flushes > 0; }); });
    }

    QByteArray saved;
};

TEST_F(HeldStream, ASeekReturnsAtOnceAndReadsItsTargetWhileTheStreamIsHeld) {
    holdWhilePlaying();
    ASSERT_TRUE(graph.setPositions(2 * Second));
    EXPECT_EQ(position(), 2 * Second);
    ASSERT_TRUE(waitForFlush());
    EXPECT_EQ(position(), 2 * Second) << "the seek has not prerolled yet";
    HeldSink::setHold(false);
    EXPECT_FALSE(HeldSink::read([] { return HeldSink::ranOut; }))
        << "the GUI thread waited for the held streaming thread";
    EXPECT_TRUE(waitUntil([this] { return position() > 2 * Second; }));
    EXPECT_TRUE(waitForCompletion());
}

TEST_F(HeldStream, OfTheSeeksQueuedBehindAHeldOneOnlyTheLatestIsSent) {
    holdWhilePlaying();
    ASSERT_TRUE(graph.setPositions(Second / 2));
    ASSERT_TRUE(waitForFlush());
    ASSERT_TRUE(graph.setPositions(Second));
    ASSERT_TRUE(graph.setPositions(2 * Second));
    EXPECT_EQ(position(), 2 * Second);
    HeldSink::setHold(false);
    ASSERT_TRUE(waitUntil([] {
        return std::abs(HeldSink::read([] { return HeldSink::segmentStart; }) - 2 * Second) <
               Second / 20;
    }));
    EXPECT_TRUE(waitUntil([this] { return position() > 2 * Second; }));
    EXPECT_EQ(HeldSink::read([] { return HeldSink::flushes; }), 2)
        << "one flush for the seek being sent and one for the latest; none between";
}

} // namespace

namespace {

// Far jumps show the keyframe before the target first; the picture and the
// position still end exactly at the target, also after a quick series of them,
// in containers whose demuxers handle seeks apart (MP4's drops a seek numbered
// as the one before it; a program stream's finds places by the pack clock).
class FarJumpTest : public GraphFixture, public ::testing::WithParamInterface<const char *> {};

TEST_P(FarJumpTest, FarJumpsEndExactlyWhereTheLastOneAimed) {
    ASSERT_TRUE(renderAndWait(graph, media(QLatin1String(GetParam()))));
    graph.pause();
    ASSERT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
    struct Series {
        const char *name;
        std::vector<RefTime> targets;
    };
    const Series series[] = {{"one jump", {15 * Second + Second / 4}},
                             {"held key", {2 * Second, 13 * Second, 4 * Second + Second / 2}}};
    for (const Series &s : series) {
        SCOPED_TRACE(s.name);
        for (const RefTime target : s.targets)
            ASSERT_TRUE(graph.setPositions(target));
        const RefTime last = s.targets.back();
        EXPECT_EQ(position(), last);
        // Once the seeks have settled, the pipeline itself stands at the target.
        spin(1500);
        EXPECT_NEAR(double(position()), double(last), double(Second) / 50);
        EXPECT_EQ(graph.state(), MediaGraph::Paused);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Graph, FarJumpTest, ::testing::Values("demo.avi", "jumps.mp4", "seconds.mpg"),
    [](const auto &p) {
        return QString::fromLatin1(p.param).section(QLatin1Char('.'), 1).toStdString();
    });

} // namespace
