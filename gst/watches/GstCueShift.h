#pragma once

#include "gst/watches/GstWatch.h"

// The subtitle delay moves the cues each renderer takes, not an offset on its
// subtitle pad: assrender lets a cue go once the picture passes the cue's end
// reckoned on the picture's segment, which knows nothing of that offset, and
// draws nothing after that, so a later cue vanished at its own end; and
// textoverlay and dvdspu drew no cue moved to start before zero. Subtitle files
// reach a renderer through a parser of the overlay's own, which makes the
// stream's segment afresh, so the cues are moved here, after it. A cue that
// would end before zero is dropped, one that would start before it starts at zero.
namespace gstwatch {

// A renderer made later (another kind of subtitles chosen) takes the context's
// shift too.
void shiftCues(GstElement *renderer, const Context &context);
// Moves the cues every renderer in `bin` takes from now on by `offsetNs`.
void shiftRendererCues(GstElement *bin, gint64 offsetNs);
// The renderers that draw text cues into the picture.
bool drawsText(GstElement *element);

} // namespace gstwatch
