#pragma once

#include "gst/watches/GstWatch.h"

namespace gstwatch {

// GStreamer's MPEG program stream demuxer seeks by the pack clock, and the
// pictures stored at a given clock are stamped up to the mux delay later, so
// a seek starts at the group of pictures after its target: up to a second
// late, and past the last group not at all. Given each element a pipeline
// makes, this watch mends the demuxer's seeks: it sends them a lead earlier,
// and for seeks that aim exactly it moves the start of the segment that
// follows back onto the target, so the decoders decode the lead without
// showing or playing it. Keyframe seeks keep the segment the demuxer gives.
void mendProgramStreamSeeks(GstElement *element, const Context &context);

} // namespace gstwatch
