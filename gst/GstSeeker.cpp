#include "gst/GstSeeker.h"

#include <gst/gst.h>

#include "gst/watches/GstPassingKeyframe.h"

namespace {

// How long the seek thread waits for a far jump's first picture before it
// sends a newer seek anyway.
constexpr gint64 kFirstPictureWaitUs = G_USEC_PER_SEC / 2;
constexpr gint64 kPollUs = 10'000;

} // namespace

// What one watched sink pad knows: the seek whose flush last went through it.
// The flush and the ends arrive under the pad's stream lock, in stream order.
struct GstSeeker::SinkStamp {
    const std::atomic<quint32> &sending;
    std::atomic<quint32> flushedBy{GST_SEQNUM_INVALID};

    static GstPadProbeReturn probe(GstPad *, GstPadProbeInfo *info, gpointer data) {
        auto *stamp = static_cast<SinkStamp *>(data);
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
            stamp->flushedBy = stamp->sending.load();
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
            const guint32 seqnum = stamp->flushedBy;
            if (seqnum != GST_SEQNUM_INVALID && gst_event_get_seqnum(event) != seqnum) {
                event = gst_event_make_writable(event);
                gst_event_set_seqnum(event, seqnum);
                GST_PAD_PROBE_INFO_DATA(info) = event;
            }
        }
        return GST_PAD_PROBE_OK;
    }

    static void destroy(gpointer data) { delete static_cast<SinkStamp *>(data); }
};

GstSeeker::GstSeeker(GstElement *pipeline, gstwatch::PassingKeyframe *keyframes, QObject *parent)
    : QObject(parent), m_pipeline(GST_ELEMENT(gst_object_ref(pipeline))), m_keyframes(keyframes),
      m_sending(GST_SEQNUM_INVALID), m_thread([this] { serve(); }) {}

GstSeeker::~GstSeeker() {
    {
        std::lock_guard lock(m_mutex);
        if (m_queued)
            gst_event_unref(std::exchange(m_queued, nullptr));
        m_quit = true;
    }
    m_wake.notify_one();
    // The thread ends once the seek it sends, if any, has been sent.
    m_thread.join();
    for (const auto &[pad, probe] : m_probes) {
        gst_pad_remove_probe(pad, probe);
        gst_object_unref(pad);
    }
    gst_object_unref(m_pipeline);
}

void GstSeeker::stampEnds(GstElement *sink) {
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    if (!pad)
        return;
    const gulong probe =
        gst_pad_add_probe(pad,
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                       GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          &SinkStamp::probe, new SinkStamp{m_sending}, &SinkStamp::destroy);
    m_probes.emplace_back(pad, probe);
}

void GstSeeker::queue(GstEvent *seek, bool keyframeFirst) {
    GstEvent *replaced = nullptr;
    {
        std::lock_guard lock(m_mutex);
        replaced = std::exchange(m_queued, seek);
        m_queuedKeyframeFirst = keyframeFirst;
    }
    if (replaced)
        gst_event_unref(replaced);
    m_wake.notify_one();
}

bool GstSeeker::cancel(std::chrono::milliseconds bound) {
    {
        std::lock_guard lock(m_mutex);
        if (m_queued)
            gst_event_unref(std::exchange(m_queued, nullptr));
    }
    return waitSent(bound);
}

bool GstSeeker::waitSent(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_mutex);
    return m_settled.wait_for(lock, bound, [this] { return !m_sendingNow; });
}

bool GstSeeker::idle() const {
    std::lock_guard lock(m_mutex);
    return !m_queued && !m_sendingNow;
}

// Until the seek's first picture is shown, or the pipeline prerolled without one
// (no video), or the wait ran out: a newer seek sent sooner would flush it.
void GstSeeker::awaitFirstPicture(quint32 seqnum) {
    const gint64 end = g_get_monotonic_time() + kFirstPictureWaitUs;
    while (!m_keyframes->waitShown(seqnum, kPollUs) && g_get_monotonic_time() < end)
        if (gst_element_get_state(m_pipeline, nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC)
            return;
}

void GstSeeker::serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_queued; });
        if (m_quit)
            return;
        GstEvent *seek = std::exchange(m_queued, nullptr);
        const bool keyframeFirst = m_queuedKeyframeFirst;
        m_sendingNow = true;
        lock.unlock();
        const guint32 seqnum = gst_event_get_seqnum(seek);
        m_sending = seqnum;
        if (keyframeFirst)
            m_keyframes->expect(seqnum);
        const bool accepted = gst_element_send_event(m_pipeline, seek);
        if (keyframeFirst && accepted)
            awaitFirstPicture(seqnum);
        lock.lock();
        m_sendingNow = false;
        m_settled.notify_all();
        // Emitted once idle() can hold, so that the receiver sees the seek done.
        lock.unlock();
        emit seekCompleted(seqnum, accepted);
        lock.lock();
    }
}
