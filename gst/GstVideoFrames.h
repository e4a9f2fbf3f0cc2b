#pragma once

#include <QImage>
#include <QSize>

#include "video/FrameConverter.h"

typedef struct _GstCaps GstCaps;
typedef struct _GstVideoFrame GstVideoFrame;
typedef struct _GstBuffer GstBuffer;
typedef struct _GstVideoInfo GstVideoInfo;
typedef struct _GstQuery GstQuery;

// What the media graph's frame sink takes from GStreamer: the raw pictures most
// decoders put out, left in their own format for FrameConverter. Any thread.
namespace gstvideo {

// Caps of every raw format FrameConverter reads, of any size and pixel aspect.
// The caller owns them.
GstCaps *sinkCaps();
// The size a picture of `caps` is meant to be seen at: the height is kept and the
// width carries the pixel aspect, as GStreamer's own scalers do. Empty when
// `caps` describe no raw video.
QSize displaySize(const GstCaps *caps);
// Tells the decoders, through the frame sink's allocation `query`, that every
// reader of its pictures honours their own plane layout (strides and offsets),
// so a decoder hands over the pictures of its own pool instead of copying each
// one into GStreamer's default layout.
void readPlaneLayouts(GstQuery *query);
// The planes, format and colours of a mapped frame; false for a format the
// sink does not take.
bool describe(const GstVideoFrame &frame, PlanarPicture &picture);
// The whole picture in `buffer` converted to `size` with `balance` applied, in an
// image of its own; null when the buffer cannot be read or its format is not taken.
QImage convertWhole(const GstVideoInfo &info, GstBuffer *buffer,
                    const MediaGraph::ColorBalance &balance, QSize size);

} // namespace gstvideo
