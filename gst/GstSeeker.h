#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QObject>

typedef struct _GstElement GstElement;
typedef struct _GstEvent GstEvent;
typedef struct _GstPad GstPad;

// Sends seeks to a pipeline on a thread of its own, and tells which seek an end
// of stream belongs to.
//
// A flushing seek waits for every streaming thread to let go of its stream lock;
// a damaged file can hold one for hundreds of milliseconds, which the GUI thread
// must not spend waiting. The newest seek wins: one queued behind another
// replaces it, the one being sent completes.
//
// Sequence numbers of the ends of stream themselves cannot tell old from new
// (after a seek an MPEG program stream's video ends with its first segment's
// number, and a bin's end carries one sink's number), so each watched sink pad
// stamps an end with the number of the seek whose flush last went through it:
// whatever follows a flush was made after that seek.
namespace gstwatch {
class PassingKeyframe;
}

class GstSeeker : public QObject {
    Q_OBJECT
public:
    // Keeps a reference to `pipeline`; `keyframes` (not owned) watches its video
    // decoders and must outlive the seeker.
    GstSeeker(GstElement *pipeline, gstwatch::PassingKeyframe *keyframes,
              QObject *parent = nullptr);
    // Drops the queued seek and waits, with no bound, for the one being sent:
    // delete a seeker on the GUI thread only once cancel() returned true.
    ~GstSeeker() override;

    // Stamps every end of stream reaching `sink`'s sink pad from now on. Call
    // while the pipeline is not streaming; `sink` must stay in the pipeline.
    void stampEnds(GstElement *sink);
    // Queues `seek` (taken), replacing the one queued; returns at once. With
    // `keyframeFirst`, the seek shows the keyframe its decoding starts from as
    // it passes, and a newer seek waits for that picture: a far jump shows a
    // picture as soon as a keyframe is decoded, and a series of them (a key held
    // down) shows keyframes all along and ends exactly where the last one aimed.
    void queue(GstEvent *seek, bool keyframeFirst = false);
    // Drops the queued seek and waits at most `bound` for the one being sent,
    // so that none reaches what the pipeline plays next. False when that seek
    // is still being sent: the pipeline is stuck in it.
    bool cancel(std::chrono::milliseconds bound);
    // Waits at most `bound` until no seek is being sent (a queued one stays
    // queued); false when one still is: the pipeline is stuck in it.
    bool waitSent(std::chrono::milliseconds bound);
    // Nothing queued and nothing being sent.
    bool idle() const;

signals:
    // The seek numbered `seqnum` was sent; `accepted` is the pipeline's answer.
    // Emitted on the seek thread once the seek no longer counts as being sent.
    void seekCompleted(quint32 seqnum, bool accepted);

private:
    struct SinkStamp;

    void serve();
    void awaitFirstPicture(quint32 seqnum);

    GstElement *m_pipeline;
    gstwatch::PassingKeyframe *m_keyframes;
    // The seek being sent or last sent; a flush takes its number.
    std::atomic<quint32> m_sending;
    std::vector<std::pair<GstPad *, unsigned long>> m_probes;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;    // a seek was queued, or the thread is to end
    std::condition_variable m_settled; // the seek being sent completed
    GstEvent *m_queued = nullptr;
    bool m_queuedKeyframeFirst = false;
    bool m_sendingNow = false;
    bool m_quit = false;
    std::thread m_thread; // last: starts once the rest is set up
};
