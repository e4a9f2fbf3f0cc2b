#pragma once

#include <atomic>

#include <glib.h>

typedef struct _GstElement GstElement;

// Small watches that mend faults of GStreamer's elements (and one that moves
// subtitle cues where GStreamer's offsets do not reach). They all have one
// shape: given each element a pipeline gets, as it is added and before it
// streams, a watch installs itself on the elements it mends and leaves the
// rest. watchElement() walks them all (GstWatch.cpp holds the table).
namespace gstwatch {

class PassingKeyframe;

// What the graph lends the watches; a watch whose part is missing stays off.
// Everything named here outlives the pipeline's streaming threads.
struct Context {
    PassingKeyframe *keyframes = nullptr;
    // The shown subtitle track is the subtitle file's (see GstFileCues.h).
    const std::atomic<bool> *cuesFromFile = nullptr;
    // How far the subtitle cues are moved (see GstCueShift.h).
    const std::atomic<gint64> *cueShiftNs = nullptr;
};

using Watch = void (*)(GstElement *element, const Context &context);

// Every watch of the table, on one element. Any thread.
void watchElement(GstElement *element, const Context &context);

// The factory's name of `element`; empty for none.
const char *factoryName(GstElement *element);
// Whether `element` decodes video (subtitle pictures count as video).
bool isVideoDecoder(GstElement *element);

} // namespace gstwatch
