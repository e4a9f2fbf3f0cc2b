#pragma once

#include "gst/watches/GstWatch.h"

// A sink with QoS on sends a quality event upstream after every picture it
// shows, and each one travels through every element back to the source. Only
// lateness changes what those elements do: they skip or drop work until the
// earliest time a late event names. An on-time event only takes back the last
// late one. So on the sink pad of a sink with QoS on the late events pass, and of
// the on-time ones only the first after a late one: playing on time sends none.
namespace gstwatch {

void passLateQualityOnly(GstElement *sink, const Context &context);

} // namespace gstwatch
