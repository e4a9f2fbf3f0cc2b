#include "gst/watches/GstFileCues.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include <gst/gst.h>

#include "gst/watches/GstCueShift.h"

namespace gstwatch {
namespace {

// A flushing jump in time, as the renderer passed it up to the parser.
struct Jump {
    gdouble rate = 1.0;
    GstSeekFlags flags = GST_SEEK_FLAG_NONE;
    GstSeekType startType = GST_SEEK_TYPE_NONE;
    gint64 start = 0;
    GstSeekType stopType = GST_SEEK_TYPE_NONE;
    gint64 stop = 0;
};

// What the subtitle stream sent since the last flush.
enum class Sent { Nothing, Cue, End };

struct FileCues {
    FileCues(GstElement *element, const std::atomic<bool> &on) : renderer(element), fromFile(on) {}

    GstElement *renderer; // which owns this
    const std::atomic<bool> &fromFile;
    std::mutex mutex;
    std::condition_variable arrived;
    Sent sent = Sent::Nothing;
    bool pictureDue = false; // the next picture is the first since a flush
    bool flushing = false;
    bool holding = false;     // the renderer is told to wait for the cue on its way
    bool resending = false;   // the cues are asked for again; those before are no answer
    std::optional<Jump> jump; // the last jump, until the first segment after it
};

std::optional<Jump> jumpOf(GstEvent *seek) {
    Jump jump;
    GstFormat format = GST_FORMAT_UNDEFINED;
    gst_event_parse_seek(seek, &jump.rate, &format, &jump.flags, &jump.startType, &jump.start,
                         &jump.stopType, &jump.stop);
    if (format != GST_FORMAT_TIME || !(jump.flags & GST_SEEK_FLAG_FLUSH))
        return std::nullopt;
    return jump;
}

// Whether the parser sent `segment` before it had taken `jump` in.
bool sentBefore(GstEvent *segment, const Jump &jump) {
    const GstSegment *sent = nullptr;
    gst_event_parse_segment(segment, &sent);
    if (sent->format != GST_FORMAT_TIME)
        return false;
    GstSegment taken;
    gst_segment_copy_into(sent, &taken);
    return gst_segment_do_seek(&taken, jump.rate, GST_FORMAT_TIME, jump.flags, jump.startType,
                               jump.start, jump.stopType, jump.stop, nullptr) &&
           (taken.start != sent->start || taken.stop != sent->stop || taken.time != sent->time ||
            taken.rate != sent->rate);
}

// What the subtitle stream sent answers a waiting picture, unless the cues are
// being asked for again.
void answer(FileCues &cues, Sent sent) {
    {
        const std::lock_guard lock(cues.mutex);
        if (cues.resending)
            return;
        cues.sent = sent;
    }
    cues.arrived.notify_all();
}

// The renderer's own wait is in step with its subtitle input: it sees a cue
// only once the cue is stored, which comes a moment after the probes see it.
// It is asked to wait while a cue known to be on its way is due, never longer.
void hold(FileCues &cues, bool wait) {
    g_object_set(cues.renderer, "wait-text", gboolean(wait), nullptr);
}

void release(FileCues &cues) {
    bool held = false;
    {
        const std::lock_guard lock(cues.mutex);
        held = std::exchange(cues.holding, false);
    }
    if (held)
        hold(cues, false);
}

// The parser placed its cues by the segment it started with and dropped those
// that ended before it, and the jump may land among them: the jump is made
// again on the subtitle stream alone, off the streaming thread. The parser has
// the jump's segment by then, so it starts the second time with the right one.
void askAgain(FileCues &cues, const Jump &jump) {
    {
        const std::lock_guard lock(cues.mutex);
        cues.resending = true;
    }
    // The renderer, kept alive by the call, owns `cues`.
    struct Again {
        FileCues &cues;
        Jump jump;
    };
    gst_element_call_async(
        cues.renderer,
        [](GstElement *renderer, gpointer data) {
            auto &[waiting, seek] = *static_cast<Again *>(data);
            GstPad *pad = gst_element_get_static_pad(renderer, "text_sink");
            const bool sent =
                pad &&
                gst_pad_push_event(pad, gst_event_new_seek(seek.rate, GST_FORMAT_TIME, seek.flags,
                                                           seek.startType, seek.start,
                                                           seek.stopType, seek.stop));
            if (pad)
                gst_object_unref(pad);
            if (!sent) {
                // Nothing more will come: a waiting picture waits no longer.
                {
                    const std::lock_guard lock(waiting.mutex);
                    waiting.resending = false;
                }
                answer(waiting, Sent::End);
            }
        },
        new Again{cues, jump}, [](gpointer data) { delete static_cast<Again *>(data); });
}

GstPadProbeReturn onSubtitles(GstPad *, GstPadProbeInfo *info, gpointer data) {
    auto &cues = *static_cast<FileCues *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        answer(cues, Sent::Cue);
        return GST_PAD_PROBE_OK;
    }
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_SEEK: {
        const std::lock_guard lock(cues.mutex);
        cues.jump = cues.fromFile.load() ? jumpOf(event) : std::nullopt;
        break;
    }
    case GST_EVENT_SEGMENT: {
        std::optional<Jump> jump;
        {
            const std::lock_guard lock(cues.mutex);
            jump = std::exchange(cues.jump, std::nullopt);
        }
        if (jump && sentBefore(event, *jump))
            askAgain(cues, *jump);
        break;
    }
    case GST_EVENT_FLUSH_STOP: {
        const std::lock_guard lock(cues.mutex);
        cues.sent = Sent::Nothing;
        cues.resending = false;
        break;
    }
    case GST_EVENT_GAP:
    case GST_EVENT_EOS:
        // The end of the cues reaches the renderer as a gap that names no end,
        // and a renderer told to wait would wait on after it: it is told not to
        // before the gap wakes it.
        release(cues);
        answer(cues, Sent::End);
        break;
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onPictures(GstPad *, GstPadProbeInfo *info, gpointer data) {
    auto &cues = *static_cast<FileCues *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        std::unique_lock lock(cues.mutex);
        if (!std::exchange(cues.pictureDue, false) || !cues.fromFile.load())
            return GST_PAD_PROBE_OK;
        cues.arrived.wait_for(lock, std::chrono::milliseconds(kCueWaitMs),
                              [&] { return cues.sent != Sent::Nothing || cues.flushing; });
        cues.holding = cues.sent == Sent::Cue && !cues.flushing;
        if (cues.holding) {
            lock.unlock();
            hold(cues, true);
        }
        return GST_PAD_PROBE_OK;
    }
    switch (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info))) {
    case GST_EVENT_FLUSH_START: {
        // The flush throws a waiting picture away: it waits no longer.
        {
            const std::lock_guard lock(cues.mutex);
            cues.flushing = true;
        }
        cues.arrived.notify_all();
        release(cues);
        break;
    }
    case GST_EVENT_FLUSH_STOP: {
        // The renderer flushes the subtitle stream after the pictures, so what
        // that stream sent before this is old.
        const std::lock_guard lock(cues.mutex);
        cues.flushing = false;
        cues.pictureDue = true;
        cues.sent = Sent::Nothing;
        break;
    }
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

// The held picture has left the renderer.
GstPadProbeReturn onDrawn(GstPad *, GstPadProbeInfo *, gpointer data) {
    release(*static_cast<FileCues *>(data));
    return GST_PAD_PROBE_OK;
}

void addProbe(GstElement *renderer, const char *padName, GstPadProbeType types,
              GstPadProbeCallback callback, FileCues *cues) {
    if (GstPad *pad = gst_element_get_static_pad(renderer, padName)) {
        gst_pad_add_probe(pad, types, callback, cues, nullptr);
        gst_object_unref(pad);
    }
}

} // namespace

void mendFileCues(GstElement *renderer, const Context &context) {
    if (!context.cuesFromFile || !drawsText(renderer))
        return;
    auto *cues = new FileCues(renderer, *context.cuesFromFile);
    g_object_set_data_full(G_OBJECT(renderer), "qims-file-cues", cues,
                           [](gpointer data) { delete static_cast<FileCues *>(data); });
    const auto flowing = static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                      GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                      GST_PAD_PROBE_TYPE_EVENT_FLUSH);
    addProbe(renderer, "text_sink",
             static_cast<GstPadProbeType>(flowing | GST_PAD_PROBE_TYPE_EVENT_UPSTREAM),
             &onSubtitles, cues);
    addProbe(renderer, "video_sink", flowing, &onPictures, cues);
    addProbe(renderer, "src", GST_PAD_PROBE_TYPE_BUFFER, &onDrawn, cues);
}

} // namespace gstwatch
