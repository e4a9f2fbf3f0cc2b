#pragma once

#include <QByteArray>
#include <QList>

// SSA/ASS subtitle files beside the media. GStreamer's renderer for them
// (assrender) takes a script the way Matroska carries it: the header as the
// stream's codec data and each event as a buffer of its own, timed. A file read
// whole reaches no element that makes that of it, so a type finder of ours names
// such files, and an element of ours turns the file into that stream; the
// renderer then draws them with their styles.
namespace gstass {

struct Event {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QByteArray chunk; // ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV, Effect, Text
};

struct Script {
    QByteArray header;   // everything before the events, and the events' Format line
    QList<Event> events; // by start time
};

// The header and the events of an SSA/ASS file's text; no events for text
// without an [Events] section.
Script parseScript(const QByteArray &text);
// Registers the type finder and the element; gstelements::registerAll() calls it.
bool registerScriptParser();

} // namespace gstass
