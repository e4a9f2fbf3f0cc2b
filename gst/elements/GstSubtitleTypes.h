#pragma once

#include <QByteArrayView>

// Type finding for subtitle files that GStreamer's own finders miss: SubRip
// text shorter than the 129 bytes they read before they judge (a file of one
// short cue).
namespace gstsubtitle {

// Whether `text` starts as a SubRip file does: a cue number, then its times.
bool looksLikeSubRip(QByteArrayView text);
// Registers the finder; gstelements::registerAll() calls it.
bool registerTypeFinders();

} // namespace gstsubtitle
