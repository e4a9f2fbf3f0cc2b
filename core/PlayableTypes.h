#pragma once

#include <QStringList>

// The media types the player plays, as the desktop names them (MIME types, with
// the aliases file managers use): what the launcher offers to open, what the
// metainfo and the desktop's media controls announce. Every type here plays; a
// type that does not play is not here.
const QStringList &playableMimeTypes();
