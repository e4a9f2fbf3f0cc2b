#pragma once

#include <cstdint>

#include <QString>

class TMarkerList;

// The markers of the media file now loaded. It exists from the main window's
// creation (createMarkers) to its destruction (destroyMarkers) and is null
// outside that time. Everything here runs on the GUI thread.
extern TMarkerList *Markers;

// Creates `Markers` empty (a list that existed is freed first).
void createMarkers();
// Frees `Markers` and its records; `Markers` is null afterwards.
void destroyMarkers();

// Frees every record of `Markers`; nothing happens when it does not exist.
void ClearMarkers();

// Index in `Markers` of the first record with `number`, or -1 (also when `Markers`
// does not exist).
int FindMarker(std::uint8_t number);

// Overwrites the first record with `number` where it stands, or appends a new
// zeroed record with that number; then sets its position (100 ns units) and name
// (first 30 characters, see TMarker::setName). Nothing happens when `Markers`
// does not exist.
void SetMarker(std::uint8_t number, const QString &name, std::int64_t position);
