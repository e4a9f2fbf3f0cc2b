/*
 * Checks that playback carries on when the clock the pipeline runs on is lost, and that a paused
 * graph waits for the next run. A small GStreamer sink hands out whichever clock the test has put
 * in `provided` and notes in `inUse` the one the pipeline distributes. The fixture registers the
 * sink and names it in QIMS_AUDIO_SINK before the base fixture sets up the graph. The tests then
 * swap the clock, post the loss from the sink and watch `inUse`.
 */
#include <atomic>

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "GraphFixture.h"

namespace {

// An audio sink that provides the pipeline's clock and can lose it, as a sound
// device does when it goes away. It then provides a new clock and records when
// the pipeline takes that one into use.
struct ClockSink {
    // The class functions are C callbacks that GStreamer may call from other threads, so they
    // share static atomics with the test. These pointers hold no references; the fixture keeps the
    // clocks alive.
    static inline std::atomic<GstElement *> instance{nullptr};
    static inline std::atomic<GstClock *> provided{nullptr};
    static inline std::atomic<GstClock *> inUse{nullptr};
    static inline GstElementClass *parentClass = nullptr;

    static GstClock *provideClock(GstElement *) {
        // The caller of provide_clock owns what it gets, so a reference is added for it.
        return GST_CLOCK(gst_object_ref(provided.load()));
    }

    static gboolean setClock(GstElement *element, GstClock *clock) {
        inUse = clock;
        // The parent must still store the clock, as the base sink synchronises against it.
        return parentClass->set_clock(element, clock);
    }

    static GstFlowReturn render(GstBaseSink *, GstBuffer *) { return GST_FLOW_OK; }

    static void initClass(gpointer klass, gpointer) {
        parentClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
        GstElementClass *element = GST_ELEMENT_CLASS(klass);
        gst_element_class_set_static_metadata(element, "Clock losing sink", "Sink/Audio",
                                              "Test sink", "qimsplayer");
        GstCaps *caps = gst_caps_from_string("audio/x-raw");
        // GstBaseSink builds its pad from the template called "sink", so the name is fixed.
        gst_element_class_add_pad_template(
            element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
        gst_caps_unref(caps);
        element->provide_clock = &provideClock;
        element->set_clock = &setClock;
        GST_BASE_SINK_CLASS(klass)->render = &render;
    }

    static void initInstance(GTypeInstance *object, gpointer) {
        // Marks the element as able to provide a clock.
        GST_OBJECT_FLAG_SET(object, GST_ELEMENT_FLAG_PROVIDE_CLOCK);
        instance = GST_ELEMENT(object);
    }

    static void registerOnce() {
        // A GType name can be registered only once per process, while every test's SetUp comes
        // through here. The static runs the registration on the first call and keeps its result.
        static const bool registered = [] {
            const GType type = g_type_register_static_simple(
                GST_TYPE_BASE_SINK, "QimsClockLosingSink", sizeof(GstBaseSinkClass), &initClass,
                sizeof(GstBaseSink), &initInstance, GTypeFlags{});
            return gst_element_register(nullptr, "qimsclocklosingsink", GST_RANK_NONE, type);
        }();
        ASSERT_TRUE(registered);
    }

    // A clock of its own, not the system's shared one, so that a change shows.
    static GstClock *newClock(const char *name) {
        GstClock *clock = GST_CLOCK(g_object_new(GST_TYPE_SYSTEM_CLOCK, "name", name, nullptr));
        // New GstObjects start with a floating reference; sinking it makes the caller the owner,
        // who must unref the clock.
        gst_object_ref_sink(clock);
        return clock;
    }
};

class LostClock : public GraphFixture {
protected:
    void SetUp() override {
        ClockSink::registerOnce();
        first = ClockSink::newClock("first");
        second = ClockSink::newClock("second");
        ClockSink::provided = first;
        saved = qgetenv("QIMS_AUDIO_SINK");
        qputenv("QIMS_AUDIO_SINK", "qimsclocklosingsink");
        GraphFixture::SetUp();
    }

    void TearDown() override {
        // Deactivated while the fixture still holds its references to both clocks.
        graph.setActive(false);
        qputenv("QIMS_AUDIO_SINK", saved);
        gst_object_unref(first);
        gst_object_unref(second);
    }

    QByteArray saved;
    GstClock *first = nullptr;
    GstClock *second = nullptr;
};

TEST_F(LostClock, RestartsPlaybackOnTheNewClock) {
    ASSERT_TRUE(renderAndWait(graph, media("tone.wav")));
    graph.run();
    ASSERT_TRUE(waitUntil([this] { return position() >= Second / 4; }));
    ASSERT_EQ(ClockSink::inUse.load(), first);

    // Swapped before the message is posted, so that a pipeline choosing its clock anew is given
    // the second one.
    ClockSink::provided = second;
    GstElement *sink = ClockSink::instance;
    gst_element_post_message(sink, gst_message_new_clock_lost(GST_OBJECT(sink), first));
    EXPECT_TRUE(waitUntil([this] { return ClockSink::inUse.load() == second; }));
    EXPECT_EQ(graph.state(), MediaGraph::Running);
    // The Running state alone would not show that time moves on the new clock, so the position has
    // to advance and the file to finish.
    const RefTime after = position();
    EXPECT_TRUE(waitUntil([&] { return position() > after; }));
    EXPECT_TRUE(waitForCompletion());
}

TEST_F(LostClock, WhilePausedWaitsForTheNextRun) {
    ASSERT_TRUE(renderAndWait(graph, media("tone.wav")));
    graph.run();
    ASSERT_TRUE(waitUntil([this] { return position() >= Second / 4; }));
    graph.pause();
    ClockSink::provided = second;
    GstElement *sink = ClockSink::instance;
    gst_element_post_message(sink, gst_message_new_clock_lost(GST_OBJECT(sink), first));
    // Gives the loss time to be handled: it must neither start playback nor move the position.
    spin(300);
    EXPECT_EQ(graph.state(), MediaGraph::Paused);
    const RefTime held = position();
    spin(300);
    EXPECT_EQ(position(), held);
    graph.run();
    EXPECT_TRUE(waitUntil([this] { return ClockSink::inUse.load() == second; }));
}

} // namespace
