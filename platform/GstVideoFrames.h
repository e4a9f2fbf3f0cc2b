#pragma once

#include <QImage>
#include <QSize>

typedef struct _GstCaps GstCaps;
typedef struct _GstSample GstSample;

// The pictures the media graph hands to the GUI: 32-bit RGB (QImage::Format_RGB32)
// with square pixels. Any thread.
namespace gstvideo {

// Caps for such pictures, of `size` when it is not empty. The caller owns them.
GstCaps *frameCaps(QSize size);
// The size a picture of `caps` is meant to be seen at: the height is kept and the
// width carries the pixel aspect, as GStreamer's own scalers do. Empty when
// `caps` describe no raw video.
QSize displaySize(const GstCaps *caps);
// `native` fitted inside `target` keeping its aspect; never larger than
// `native`, and `native` itself for an empty target.
QSize fitFrame(QSize native, QSize target);
// A QImage over the sample's mapped buffer, without copying; the image keeps the
// buffer mapped and referenced until its last copy goes away. Null when the
// sample holds no mappable picture.
QImage wrapFrame(GstSample *sample);

} // namespace gstvideo
