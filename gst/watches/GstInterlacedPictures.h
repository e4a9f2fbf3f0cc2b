#pragma once

#include "gst/watches/GstWatch.h"

namespace gstwatch {

// Two things keep a deinterlacer left to decide by itself from seeing what it
// should work on, and this watch, on a deinterlacer that follows a converter
// and a capsfilter (the graph's video filter), mends both at the converter's
// input:
// - Some decoders (libav's H.264 among them) announce field-coded streams as
//   progressive and mark only each picture as interlaced. At the first picture
//   marked interlaced under a progressive format, the stream is announced as
//   mixed, so the deinterlacer works on every picture marked interlaced.
// - The deinterlacer passes formats of more than 8 bits through woven. While an
//   interlaced stream has such a format, the filter asks the converter for 8 bits.
void mendInterlacedPictures(GstElement *deinterlace, const Context &context);

} // namespace gstwatch
