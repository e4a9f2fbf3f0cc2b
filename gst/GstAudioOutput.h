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

} // namespace gstaudio
