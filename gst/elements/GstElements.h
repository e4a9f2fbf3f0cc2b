#pragma once

// The GStreamer elements and type finders of our own, registered with
// GStreamer once per process by the first caller.
namespace gstelements {

// Initialises GStreamer when nobody has yet, then registers every element of
// ours (the first call only). False when GStreamer is unusable.
bool registerAll();

} // namespace gstelements
