#pragma once

#include <QString>

namespace gsturi {

// The file: URI GStreamer itself makes of a local path (a relative path is taken
// from the working folder); empty when none can be made. The exact form matters
// beyond opening the file: stream ids are hashed from it.
QString fromPath(const QString &path);

} // namespace gsturi
