#include "gst/watches/GstPassingKeyframe.h"

#include <chrono>
#include <utility>

#include <gst/gst.h>

namespace gstwatch {
namespace {

// Subtitle pictures have decoders of their own; their pictures are no frames.
bool decodesSubtitles(GstPad *pad) {
    GstCaps *caps = gst_pad_get_current_caps(pad);
    const GstStructure *s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const bool subtitles = s && g_str_has_prefix(gst_structure_get_name(s), "subpicture/");
    if (caps)
        gst_caps_unref(caps);
    return subtitles;
}

} // namespace

// One watched decoder. Its sink and source pads may stream on threads of their
// own (decoders with an output thread), hence the lock.
struct PassingKeyframe::Decoder {
    explicit Decoder(PassingKeyframe &watch) : owner(watch) {}

    PassingKeyframe &owner;
    std::mutex mutex;
    bool passing = false; // pictures before the real segment's start are on their way
    bool shown = false;
    guint32 seqnum = GST_SEQNUM_INVALID;
    GstSegment real{};

    static GstPadProbeReturn input(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
        auto *self = static_cast<Decoder *>(data);
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
            std::lock_guard lock(self->mutex);
            self->passing = false;
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            const GstSegment *segment = nullptr;
            gst_event_parse_segment(event, &segment);
            const guint32 seqnum = gst_event_get_seqnum(event);
            const bool expected = self->owner.isExpected(seqnum) &&
                                  segment->format == GST_FORMAT_TIME && segment->rate > 0 &&
                                  segment->start > 0 && !decodesSubtitles(pad);
            std::lock_guard lock(self->mutex);
            self->passing = expected;
            if (!expected)
                return GST_PAD_PROBE_OK;
            self->shown = false;
            self->seqnum = seqnum;
            gst_segment_copy_into(segment, &self->real);
            // Nothing is clipped away at the decoder's output; running times stay
            // the real ones (the offset is added to the start in them), so the
            // decoder's timing of late pictures is unchanged.
            GstSegment open = *segment;
            open.offset += open.start;
            open.start = 0;
            open.position = 0;
            GstEvent *opened = gst_event_new_segment(&open);
            gst_event_set_seqnum(opened, seqnum);
            gst_event_unref(event);
            GST_PAD_PROBE_INFO_DATA(info) = opened;
        }
        return GST_PAD_PROBE_OK;
    }

    static GstPadProbeReturn output(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
        auto *self = static_cast<Decoder *>(data);
        std::unique_lock lock(self->mutex);
        if (!self->passing)
            return GST_PAD_PROBE_OK;
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
            if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT &&
                gst_event_get_seqnum(event) == self->seqnum) {
                GstEvent *real = gst_event_new_segment(&self->real);
                gst_event_set_seqnum(real, self->seqnum);
                gst_event_unref(event);
                GST_PAD_PROBE_INFO_DATA(info) = real;
            }
            return GST_PAD_PROBE_OK;
        }
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const guint32 seqnum = self->seqnum;
        // What the decoder would have let out of the real segment goes on, and
        // so does everything after it (pictures come out in their order).
        const GstClockTime start = GST_BUFFER_PTS(buffer);
        const GstClockTime stop =
            GST_CLOCK_TIME_IS_VALID(start) && GST_BUFFER_DURATION_IS_VALID(buffer)
                ? start + GST_BUFFER_DURATION(buffer)
                : GST_CLOCK_TIME_NONE;
        if (!GST_CLOCK_TIME_IS_VALID(start) ||
            gst_segment_clip(&self->real, GST_FORMAT_TIME, start, stop, nullptr, nullptr)) {
            self->passing = false;
            const bool wasShown = std::exchange(self->shown, true);
            lock.unlock();
            // The sink shows this one as it prerolls.
            if (!wasShown)
                self->owner.markShown(seqnum);
            return GST_PAD_PROBE_OK;
        }
        if (std::exchange(self->shown, true))
            return GST_PAD_PROBE_DROP;
        lock.unlock();
        if (GstCaps *caps = gst_pad_get_current_caps(pad)) {
            GstSample *sample = gst_sample_new(buffer, caps, nullptr, nullptr);
            self->owner.m_show(sample);
            gst_sample_unref(sample);
            gst_caps_unref(caps);
        }
        self->owner.markShown(seqnum);
        return GST_PAD_PROBE_DROP;
    }

    static void destroy(gpointer data) { delete static_cast<Decoder *>(data); }
};

PassingKeyframe::PassingKeyframe(std::function<void(GstSample *)> show)
    : m_show(std::move(show)), m_expected(GST_SEQNUM_INVALID), m_lastShown(GST_SEQNUM_INVALID) {}

void PassingKeyframe::watch(GstElement *decoder) {
    GstPad *sink = gst_element_get_static_pad(decoder, "sink");
    GstPad *source = gst_element_get_static_pad(decoder, "src");
    if (sink && source) {
        // The decoder owns both probes' state; it goes with the source pad's probe.
        auto *watched = new Decoder(*this);
        gst_pad_add_probe(sink,
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                       GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          &Decoder::input, watched, nullptr);
        gst_pad_add_probe(source,
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                       GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          &Decoder::output, watched, &Decoder::destroy);
    }
    if (sink)
        gst_object_unref(sink);
    if (source)
        gst_object_unref(source);
}

void PassingKeyframe::expect(guint32 seqnum) {
    std::lock_guard lock(m_mutex);
    m_expected = seqnum;
}

bool PassingKeyframe::waitShown(guint32 seqnum, gint64 timeoutUs) {
    std::unique_lock lock(m_mutex);
    return m_shown.wait_for(lock, std::chrono::microseconds(timeoutUs),
                            [&] { return m_lastShown == seqnum; });
}

bool PassingKeyframe::isExpected(guint32 seqnum) {
    std::lock_guard lock(m_mutex);
    return seqnum != GST_SEQNUM_INVALID && seqnum == m_expected;
}

void PassingKeyframe::markShown(guint32 seqnum) {
    {
        std::lock_guard lock(m_mutex);
        m_lastShown = seqnum;
    }
    m_shown.notify_all();
}

void passKeyframes(GstElement *element, const Context &context) {
    if (context.keyframes && isVideoDecoder(element))
        context.keyframes->watch(element);
}

} // namespace gstwatch
