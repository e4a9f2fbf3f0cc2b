#pragma once

#include "gst/watches/GstWatch.h"

// Two faults in how the cues of a subtitle file beside the media reach a text
// renderer (textoverlay, assrender) after a jump, mended on the renderer's pads
// while the context's `cuesFromFile` holds (the file's track is the one shown). Streaming threads.
//
// The picture does not wait for its cue: playbin's overlay sets the renderer
// not to, as an embedded track may send nothing for long and the end of a
// subtitle stream never reaches the renderer while the video plays on. So the
// first picture after a jump could come before the file's cues and be drawn
// without them, and paused, that picture stays. Here it waits until the
// subtitle stream has sent something since the flush (a cue, a gap or its
// end), or until the next flush, or for at most kCueWaitMs; when a cue is
// on its way, the renderer itself is told to wait for that one picture.
//
// GStreamer's SubRip parser takes a jump in only after its thread has started
// reading the file again, so that thread may send the segment of the jump
// before. The cues are then placed by that segment, and those it puts before
// its start are dropped: the cue the jump lands on was missing, or another one
// showed. Here, when the first segment after a jump's flush is not the one the
// jump sets, the jump is made again on the subtitle stream alone, which the
// parser then starts with the right segment; what came before that is no
// answer to the waiting picture.
namespace gstwatch {

constexpr int kCueWaitMs = 500;

void mendFileCues(GstElement *renderer, const Context &context);

} // namespace gstwatch
