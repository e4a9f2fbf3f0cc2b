#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>

#include "core/RefTime.h"
#include "gst/GstSampledPicture.h"
#include "media/MediaGraph.h"

typedef struct _GstCaps GstCaps;
typedef struct _GstElement GstElement;
typedef struct _GstQuery GstQuery;
typedef struct _GstSample GstSample;

class FrameMailbox;
class GstGraphLink;

// The graph's video end: the filter ahead of it (a converter for 10-bit
// pictures, then the deinterlacer) and the sink that hands pictures to the
// mailbox. Pictures leave the decoder in its own format and are scaled and
// converted for exactly the mailbox's view on the GUI thread. The streaming
// threads reach it through the pipeline's link; what they share with the GUI
// thread sits under one mutex.
class GstFrameSink : public QObject {
    Q_OBJECT
public:
    using Deinterlacing = MediaGraph::Deinterlacing;

    GstFrameSink();
    ~GstFrameSink() override;

    // GUI thread. Where pictures go (see GstMediaGraph::setVideoOutput).
    void setOutput(FrameMailbox *mailbox);
    // The video sink and the video filter of a new pipeline, whose callbacks
    // reach this through `link`; null when an element is missing.
    GstElement *createVideoSink(GstGraphLink *link);
    GstElement *createVideoFilter(GstGraphLink *link);
    // The pipeline that held the elements is gone.
    void forgetElements();
    // Back to no picture and no stream, as before a render.
    void unload();

    // Whether pictures are handed on (not while stopped); the picture held is
    // shown when they are again.
    void setShown(bool shown);
    // Hands no picture on from now on, leaving the one on show.
    void withhold();
    // The decoded stream's display size; empty without video.
    QSize videoSize() const;
    // A picture is held, and how long the stream's frames last (a fallback
    // when unknown); false when no picture is held.
    bool heldFrame(RefTime fallback, RefTime &frameDuration) const;
    // One picture onwards; false when it could not be asked for.
    bool stepForward();
    std::function<QImage()> pictureGrab() const;
    void setBalance(const MediaGraph::ColorBalance &balance);
    // The picture on show again (a new view, or a new balance while paused).
    void remakeFrame();

    // The mode asked for; `loaded` says whether a file is loaded. True when the
    // loaded file must be prerolled again to show it (see GstMediaGraph).
    bool chooseDeinterlacing(Deinterlacing mode, bool loaded);
    // A mode left unapplied on a progressive stream whose input turned interlaced.
    bool deinterlacingStale() const { return m_deinterlacingStale && m_interlacedInput; }
    // Gives the deinterlacer the mode asked for; only while no format is negotiated.
    void applyDeinterlacing();

    // Streaming threads, through the link.
    void deliver(GstSample *sample);
    void setNativeCaps(const GstCaps *caps);
    // Answers the sink's allocation query (GstOverlays.h).
    void offerOverlays(GstQuery *query);
    void noteInput(bool interlaced);

signals:
    // The deinterlacer's input turned interlaced (emitted on a streaming thread).
    void inputTurnedInterlaced();

private:
    struct Callbacks;
    // Posts `sample` for the window to convert; m_mutex held.
    void post(GstSample *sample);

    GstElement *m_deinterlace = nullptr; // in playbin's video filter
    GstElement *m_appsink = nullptr;     // in our video sink
    Deinterlacing m_deinterlacing = Deinterlacing::Automatic;
    // The mode the deinterlacer was given, and whether m_deinterlacing differs
    // from it without showing (see chooseDeinterlacing).
    Deinterlacing m_appliedDeinterlacing = Deinterlacing::Automatic;
    bool m_deinterlacingStale = false;
    // The deinterlacer's input is interlaced (set on a streaming thread).
    std::atomic<bool> m_interlacedInput{false};

    // Shared with the streaming threads.
    mutable QMutex m_mutex;
    FrameMailbox *m_mailbox = nullptr;
    bool m_shown = false;
    QSize m_nativeSize;                 // display size of the decoded stream
    RefTime m_frameDuration = 0;        // of the decoded stream; 0 unknown
    GstSample *m_shownSample = nullptr; // the newest picture, also while stopped
    // Converts the posted pictures on the GUI thread; its own lock.
    const std::shared_ptr<gstvideo::SharedConverter> m_converter =
        std::make_shared<gstvideo::SharedConverter>();
};
