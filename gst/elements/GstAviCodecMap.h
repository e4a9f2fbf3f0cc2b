#pragma once

// AVI files name their video codec with a four-character code. GStreamer's AVI
// demuxer knows no code for VP9 ('VP90'), AV1 ('AV01') or HEVC ('HEVC', 'hev1',
// ...) as current encoders write them, and leaves such a stream as
// "video/x-avi-unknown" with the code in its "fourcc" field, which no decoder
// takes. A small parser of ours maps those streams to the codecs' own caps and
// passes the data on untouched; decodebin auto-plugs it like any parser.
namespace gstavi {

// Registers the mapping element; gstelements::registerAll() calls it.
bool registerCodecMap();

} // namespace gstavi
