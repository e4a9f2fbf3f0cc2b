#pragma once

#include <chrono>
#include <functional>

#include "media/MediaInfo.h"

class QObject;

namespace gstinfo {

// What the file or URL at `location` holds, as GStreamer's discoverer finds it in
// at most `timeout`, with the decoder element that plays each stream. Blocks: call
// it on a thread of its own (readLater).
MediaInfo read(const QString &location, std::chrono::milliseconds timeout);

// Reads on a thread of its own and hands the result to `done` on the GUI thread,
// where `context` lives, unless `context` is gone by then.
void readLater(const QString &location, QObject *context,
               std::function<void(const MediaInfo &)> done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace gstinfo
