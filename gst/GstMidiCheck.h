#pragma once

#include <QByteArray>

// GStreamer's MIDI parser (midiparse, Debian 12) spins for ever, and its
// pipeline can then never be stopped, on a standard MIDI file whose track holds
// a status byte that no such file may hold (0xF1..0xF6, 0xF8..0xFE: system
// common and real-time messages). The graph checks MIDI files with this first.
namespace gstmidi {

// False when `bytes` are a standard MIDI file ("MThd") with such a status byte
// in a track; true for anything else, damaged or cut short files included.
bool tracksArePlayable(const QByteArray &bytes);

} // namespace gstmidi
