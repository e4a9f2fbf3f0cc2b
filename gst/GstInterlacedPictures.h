#pragma once

#include <gst/gst.h>

namespace gstinterlace {

// Some decoders (libav's H.264 among them) announce field-coded streams as
// progressive and mark only each picture as interlaced; a deinterlacer left to
// decide by itself then passes them through woven. This watches the pictures
// entering `deinterlace` and, at the first one marked interlaced under a
// progressive format, announces the stream as mixed, so that the deinterlacer
// works on every picture marked interlaced and passes the others on.
void announceMarkedPictures(GstElement *deinterlace);

} // namespace gstinterlace
