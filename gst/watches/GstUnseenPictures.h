#pragma once

#include "gst/watches/GstWatch.h"

namespace gstwatch {

// An exact seek decodes from the keyframe before its target, and the pictures
// before the target are decoded only for the ones that refer to them. H.264
// pictures that nothing refers to (B-pictures, mostly) and that end before the
// segment's start are dropped before the video decoder `decoder` decodes them:
// what comes out is unchanged, and a jump's decoding shrinks by as many pictures
// (half of them in common encodings). Other formats pass untouched.
void skipUnseenPictures(GstElement *decoder, const Context &context);

} // namespace gstwatch
