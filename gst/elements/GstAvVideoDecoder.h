#pragma once

// H.264 and HEVC decoded by libavcodec, with each picture handed downstream in
// the memory libavcodec decoded it into.
//
// GStreamer's own libav decoders copy every picture once more: the decoder base
// class makes each output buffer writable while libavcodec still holds it
// mapped as a reference picture, and that copies it (a 720p 4:2:0 picture is
// 1.4 MB, a 10-bit one twice that). This element wraps the decoded frame's
// planes, read-only, in a buffer with a GstVideoMeta for their layout, and the
// frame goes back to libavcodec when the last reader lets the buffer go. A
// downstream that cannot read plane layouts gets a copy in GStreamer's own.
//
// Its sink caps name the bit depths and chroma formats it has output formats
// for; other streams of these codecs go to GStreamer's decoders.
namespace gstavdec {

// Registers the element, ranked ahead of GStreamer's libav decoders;
// gstelements::registerAll() calls it.
bool registerVideoDecoder();

} // namespace gstavdec
