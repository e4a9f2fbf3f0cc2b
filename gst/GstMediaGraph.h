#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMetaObject>
#include <QSize>
#include <QTimer>

#include "gst/GstFrameSink.h"
#include "gst/GstTracks.h"
#include "media/MediaGraph.h"

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

class FrameMailbox;
class GstGraphLink;
class GstStateThread;
class GstSeeker;
namespace gstwatch {
class PassingKeyframe;
}

// The media graph over GStreamer's playbin: the state and the seeks. Pictures
// go through the frame sink (GstFrameSink.h) to the video output; sound goes to
// the default audio device, or to a null sink that keeps real time when there
// is none (the environment variable QIMS_AUDIO_SINK, a gst-launch description
// such as "fakesink", overrides it); the tracks are GstTracks.h's. Every element
// added to the pipeline passes the watches that mend GStreamer's faults
// (watches/GstWatch.h).
//
// "Stopped" is the player's intent: the pipeline then sits paused, so the
// position stays seekable, and no picture is posted. Bus messages arrive through
// a watch on the default GLib main context, i.e. on the GUI thread under Qt's
// event loop. Seeks are sent on a thread of the graph's own (see GstSeeker).
// The constructor initialises GStreamer if nobody has yet.
class GstMediaGraph : public MediaGraph {
    Q_OBJECT
public:
    // Why the last render or the playback after it failed; errors are never shown.
    enum class Failure {
        None,
        NotFound, // missing, unreadable, or a folder
        NotMedia, // no demuxer or decoder recognises the content
        Broken,   // the stream failed while decoding
        Output,   // a sink could not be opened
        TimedOut, // preroll did not finish within the render wait
        Other,
    };

    // How long the GUI thread waits for the pipeline to stop (the seek being
    // sent and every streaming thread) before it leaves the pipeline to itself.
    static constexpr std::chrono::milliseconds kStopBound{500};
    // A seek that has not settled after this long is stuck (see seekStalled).
    static constexpr int kSeekStallLimitMs = 5000;
    // How long a render may take to preroll.
    static constexpr int kPrerollLimitMs = 5000;

    explicit GstMediaGraph(QObject *parent = nullptr);
    ~GstMediaGraph() override;

    // GUI thread. Where decoded pictures go (not owned; null for nowhere). The
    // mailbox must outlive the graph or be replaced before it goes away; once this
    // returns, no post to the previous mailbox is in flight. A change of the
    // mailbox's view remakes the frame on show at once (on the GUI thread).
    void setVideoOutput(FrameMailbox *mailbox);
    // The failure recorded since the last render; None while all is well.
    Failure lastFailure() const { return m_failure; }

    State state() const override;
    bool active() const override { return m_playbin != nullptr; }
    void setActive(bool active) override;
    void clear() override;
    // The file's checks and the state change to PAUSED run on a thread of their
    // own (GstStateThread), the bus watch takes the preroll's end or its error;
    // a preroll that has not ended within kPrerollLimitMs fails (TimedOut).
    void renderFile(const QString &path) override;
    void run() override;
    void pause() override;
    void stop() override;
    bool setPositions(RefTime current) override;
    bool currentPosition(RefTime &position) const override;
    bool stopPosition(RefTime &position) const override;
    bool volume(int &centibels) const override;
    void setVolume(int centibels) override;
    QSize videoSize() const override;
    QString frameworkName() const override;
    // Folded into the frame sink's conversion to RGB; the neutral balance costs nothing.
    void setColorBalance(const ColorBalance &balance) override;
    // A deinterlace ahead of the frame sink; passthrough for progressive pictures. A
    // loaded file is prerolled again where it stands in the new mode; it goes
    // down to READY on a thread, calls being held meanwhile, for at most kStopBound.
    void setDeinterlacing(Deinterlacing mode) override;
    // A seek at the present position with the new rate; scaletempo keeps the pitch.
    void setRate(double rate) override;
    // Forward: a step event to the frame sink; back: an accurate seek into the
    // frame before (GstMediaGraphControls.cpp).
    bool stepFrame(bool forward) override;
    std::function<QImage()> pictureGrab() const override;
    // Segment seeks: the demuxer stops at the span's end and reports it, and a
    // seek back without a flush makes the next pass follow on seamlessly.
    bool setLoop(RefTime start, RefTime end) override;
    void clearLoop() override;
    // The chapters of the last table of contents the pipeline posted.
    QList<Chapter> chapters() const override;
    // Subtitles are drawn into the picture by playbin's subtitle overlay; a
    // subtitle file beside the media is loaded with it (GstTracks.h).
    QList<Track> audioTracks() const override;
    QList<Track> subtitleTracks() const override;
    int audioTrack() const override;
    int subtitleTrack() const override;
    void setAudioTrack(int index) override;
    void setSubtitleTrack(int index) override;
    void setSubtitleDelay(RefTime delay) override;
    RefTime subtitleDelay() const override { return m_tracks.subtitleDelay(); }
    bool loadSubtitleFile(const QString &path) override;

private:
    // GUI thread, once the input turned interlaced: a mode left unapplied on a
    // progressive stream is applied now.
    void applyStaleDeinterlacing();
    // Gives the loaded file the present mode where it stands.
    void prerollAgainWhereItStands();
    // The C callbacks GStreamer calls.
    struct Callbacks;

    // A new pipeline in NULL, with its seeker, keyframe watch and bus watch.
    bool buildPipeline();
    // Frees the pipeline, which is in NULL with no seek being sent.
    void releasePipeline();
    // Leaves a pipeline that would not change its state to `change`'s thread,
    // and builds a new one.
    void abandonPipeline(GstStateThread &change);
    // Takes the pipeline down to READY (or NULL with `toNull`) within a bounded
    // wait; false when it was abandoned instead (a new pipeline is in NULL).
    bool stopPipeline(bool toNull);
    // Gives the audio filter a fresh scaletempo; the pipeline is in READY or NULL
    // (gstaudio::renewFilter).
    void renewAudioFilter();
    // What a preroll after a deinterlace change goes back to once it is done.
    struct Resume {
        RefTime position = -1; // -1: nothing to go back to
        bool atEnd = false;
        bool completionRaised = false;
    };
    void resumeAfterPreroll();
    // A seek is queued from now on; the stall timer runs until it settles.
    void markSeekPending();
    void seekStalled();
    // Renders the file again and seeks it to `position` in the same state. With
    // `seekStuck` the seek being sent holds the pipeline, which is left to it at once.
    void reopenAt(RefTime position, bool seekStuck = false);

    // Renders (GstMediaGraphRender.cpp). A render under way: the file is
    // checked and the pipeline goes to PAUSED on a thread, which posts what it
    // found on the bus; the bus watch takes that, the preroll's end and errors.
    struct Load {
        unsigned id = 0;
        QString path;
        State before = Stopped;         // the reported state when it was asked for
        bool userAsked = false;         // answered with rendered(); else internal
        std::function<void(bool)> then; // takes the answer
        bool retried = false;           // without the subtitle file
        bool started = false;           // the thread's report arrived
        int change = 0;                 // its GstStateChangeReturn
        bool prerolled = false;         // the pipeline posted ASYNC_DONE
        qint64 bytes = -1;              // the file's size
    };
    // Unloads and starts rendering `path`; `then` takes the answer.
    void requestRender(const QString &path, bool userAsked, std::function<void(bool)> then);
    void startPreroll();
    // The bus message belongs to the render under way and was taken.
    bool takeLoadMessage(GstMessage *message);
    void advanceLoad();
    void failLoad();
    void finishLoad(bool ok);
    // Drops the render under way (answering false when the user asked for it)
    // and the calls held behind it.
    void cancelLoad();
    // A render or a deinterlace change's stop is under way.
    bool busy() const { return m_load.has_value() || m_readying != nullptr; }
    // While busy, keeps `call` to run once not; true when kept.
    bool hold(std::function<void()> call);
    void releaseHeld();
    // The deinterlace change's stop to READY returned (see
    // prerollAgainWhereItStands), as this message on the bus said.
    static constexpr const char *kReadiedMessage = "qims-readied";
    void readied();

    void handleBusMessage(GstMessage *message);
    // Loops and chapters (GstMediaGraphLoop.cpp).
    void sendLoopSeek(RefTime from, bool flush);
    void loopSegmentDone();
    void takeChapters(GstMessage *toc);
    void raiseCompletion();
    // The seek thread has sent the seek numbered `seqnum`.
    void finishSeek(quint32 seqnum, bool accepted);
    // Ends the target's hold on the position once no seek is left to send and
    // the pipeline has prerolled after the last.
    void settleSeek();
    void unload();
    void setIntent(State intent);
    // Runs or pauses the pipeline for `intent`; a stopped graph hands on no picture.
    void enterState(State intent);
    // The mailbox's view changed.
    void viewChanged();

    GstElement *m_playbin = nullptr;
    // Exist with m_playbin: the link its callbacks go through, the seek
    // thread, and the watch over far jumps' first pictures, which outlives the
    // pipeline, whose decoders it watches.
    std::shared_ptr<GstGraphLink> m_link;
    std::unique_ptr<GstSeeker> m_seeker;
    std::unique_ptr<gstwatch::PassingKeyframe> m_keyframes;
    double m_rate = 1;
    // A frame step was sent and its picture has not prerolled yet.
    bool m_stepPending = false;
    QMetaObject::Connection m_viewConnection;

    bool m_rendered = false;
    bool m_hasAudio = false;
    State m_intent = Stopped;
    Failure m_failure = Failure::None;
    // The position is the end (the stream ended, or a seek went to the end) /
    // completion was raised for the current segment; a render or seek resets both.
    bool m_atEnd = false;
    bool m_completionRaised = false;
    // A failed stream reports completion at the next run.
    bool m_completionOnRun = false;
    // The sequence number of the latest seek; 0 (none) since the render. Only an
    // end of stream stamped with it ends the segment the user sought to.
    quint32 m_latestSeek = 0;
    // A seek is queued, being sent or prerolling: positions read the target.
    bool m_seekPending = false;
    // Runs while a seek is pending; at its end the seek counts as stuck.
    QTimer m_stallTimer;
    Resume m_resume;
    std::optional<Load> m_load;
    unsigned m_loads = 0;
    // The thread taking the pipeline up for the render under way.
    std::unique_ptr<GstStateThread> m_starting;
    QTimer m_prerollTimer;
    // The thread taking the pipeline down for a deinterlace change, where the
    // file stood, and the bound.
    std::unique_ptr<GstStateThread> m_readying;
    Resume m_readyResume;
    QTimer m_readyTimer;
    std::vector<std::function<void()>> m_held;
    // Counts unloads, so that work queued for one file never touches the next.
    unsigned m_generation = 0;
    RefTime m_streamStart = 0;
    mutable RefTime m_lastPosition = 0;
    mutable RefTime m_duration = -1;
    // The span played over and over; the last seek set a stop (the next plain
    // seek clears it).
    bool m_looping = false;
    bool m_stopSet = false;
    RefTime m_loopStart = 0;
    RefTime m_loopEnd = 0;
    QList<Chapter> m_chapters; // in stream time, from the table of contents

    GstFrameSink m_frames;
    GstTracks m_tracks;
};
