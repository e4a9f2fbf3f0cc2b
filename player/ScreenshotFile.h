#pragma once

#include <QImage>
#include <QString>

#include "core/RefTime.h"

// The name of a screenshot of `mediaPath` taken at `position`:
// "<media name>-<hh-mm-ss.mmm>.png", the media name without its extension.
QString screenshotFileName(const QString &mediaPath, RefTime position);

// Writes `image` as PNG into `folder` (made when missing) under `fileName`, or
// "<name> (2).png", "<name> (3).png"... when that is taken: an existing file is
// never replaced, also when another program makes one at the same moment. A
// failed write leaves no file behind. The path written; empty on failure. Any thread.
QString writeScreenshot(const QImage &image, const QString &folder, const QString &fileName);
