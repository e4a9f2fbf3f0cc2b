#pragma once

typedef struct _GstElement GstElement;

namespace gstaudio {

// The sound output for a new pipeline (a floating reference): a bin of the
// gst-launch description in QIMS_AUDIO_SINK when set (its sinks made to keep
// real time), else the
// device sink autoaudiosink would pick, else a null sink that keeps real time.
// Probing once here keeps autoaudiosink from trying (and complaining about)
// every sound system at each render. GUI thread.
GstElement *createSink();

// playbin's audio filter for a new pipeline (a floating reference; null when
// scaletempo is missing): scaletempo, which keeps the pitch at any rate, behind
// a converter for the formats it does not take (24-bit, 8-bit).
GstElement *createFilter();

// Gives `filter` (made by createFilter) a fresh scaletempo. Call it whenever the
// pipeline has gone down to READY or NULL, before it starts again: scaletempo
// (GStreamer 1.22) frees its queue when it stops but keeps the queue's length,
// and at its next start at another rate than 1 copies that stale length out of
// nothing (a crash, when the new stream has a smaller frame: fewer channels, a
// lower rate) or plays stale bytes. GUI thread, no data flowing.
void renewFilter(GstElement *filter);

} // namespace gstaudio
