#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include <glib.h>

#include "gst/watches/GstWatch.h"

typedef struct _GstSample GstSample;

// Shows the picture an exact seek's decoding starts from, as it passes.
//
// An exact seek decodes from the keyframe before its target, and a decoder
// keeps everything before the target to itself. For the seek this watch is told
// to expect, the video decoder is given a segment that lets its pictures out
// from the first one (its running times are those of the real segment, moved by
// the segment's offset); the segment going on downstream is the real one again.
// The first picture out goes to `show` at once; the rest of those before the
// target stop at the decoder's output, as the decoder would have done itself.
// A far jump thus shows the keyframe's picture after one decoded picture, and
// its exact frame after a single pass of decoding.
namespace gstwatch {

class PassingKeyframe {
public:
    // `show` is called on a streaming thread with the picture (the sample is
    // the caller's; `show` takes its own reference).
    explicit PassingKeyframe(std::function<void(GstSample *)> show);

    // Watches the video decoder `decoder` from now on. Call when it is added to
    // the pipeline, before it streams.
    void watch(GstElement *decoder);
    // The seek numbered `seqnum` shows its first picture; any seek before it no
    // longer does.
    void expect(guint32 seqnum);
    // Waits until the picture of the seek numbered `seqnum` was shown, at most
    // `timeoutUs` microseconds; true if it was.
    bool waitShown(guint32 seqnum, gint64 timeoutUs);

private:
    struct Decoder;

    bool isExpected(guint32 seqnum);
    void markShown(guint32 seqnum);

    std::function<void(GstSample *)> m_show;
    std::mutex m_mutex;
    std::condition_variable m_shown;
    guint32 m_expected;  // GST_SEQNUM_INVALID: none
    guint32 m_lastShown; // the seek whose first picture was shown last
};

// Has the context's keyframe watch watch `element` when it decodes video.
void passKeyframes(GstElement *element, const Context &context);

} // namespace gstwatch
